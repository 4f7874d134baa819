#include "platform/pointer_buttons.h"

#include "platform/desktop_x11.h"

#include <X11/Xlib.h>

namespace osbn::platform {

std::optional<bool> primary_button_down() {
    Display* d = desktop_display();
    if (!d) return std::nullopt;
    // The state mask holds logical buttons: with swapped buttons the physical right button
    // already reports as button 1, the primary one.
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int state = 0;
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &state)) {
        return std::nullopt;
    }
    return (state & Button1Mask) != 0;
}

}  // namespace osbn::platform
