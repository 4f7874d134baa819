#include "platform/keys.h"

#include "platform/desktop_x11.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>

namespace osbn::platform {

namespace {

Display* display() { return desktop_display(); }

KeySym keysym_of(Key key) {
    switch (key) {
        case Key::F1: return XK_F1;
        case Key::F2: return XK_F2;
        case Key::F3: return XK_F3;
        case Key::F4: return XK_F4;
        case Key::F5: return XK_F5;
        case Key::F6: return XK_F6;
        case Key::F7: return XK_F7;
        case Key::F8: return XK_F8;
        case Key::F9: return XK_F9;
        case Key::F10: return XK_F10;
        case Key::F11: return XK_F11;
        case Key::F12: return XK_F12;
        case Key::MouseLeft: return NoSymbol;
    }
    return NoSymbol;
}

}  // namespace

bool key_down(Key key) {
    Display* dpy = display();
    if (!dpy) return false;
    if (key == Key::MouseLeft) {
        Window root_ret, child_ret;
        int rx, ry, wx, wy;
        unsigned int mask = 0;
        if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root_ret, &child_ret, &rx, &ry, &wx, &wy, &mask))
            return false;
        return (mask & Button1Mask) != 0;
    }
    const KeyCode code = XKeysymToKeycode(dpy, keysym_of(key));
    if (code == 0) return false;
    std::array<char, 32> keys{};
    XQueryKeymap(dpy, keys.data());
    return (static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1;
}

const char* key_name(Key key) {
    static const char* const names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7",
                                        "F8", "F9", "F10", "F11", "F12", "MouseLeft"};
    return names[static_cast<int>(key)];
}

}  // namespace osbn::platform
