#include "platform/desktop_background.h"

#include "platform/desktop_x11.h"

#include <X11/Xlib.h>

namespace osbn::platform {
namespace {

class RootWindowBackground final : public DesktopBackground {
public:
    bool set_color(int r, int g, int b, std::string* error) override {
        Display* d = desktop_display();
        if (!d) return fail(error, "no X display");
        XColor colour{};
        colour.red = static_cast<unsigned short>(r * 257);
        colour.green = static_cast<unsigned short>(g * 257);
        colour.blue = static_cast<unsigned short>(b * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (!XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &colour)) {
            return fail(error, "colour could not be allocated");
        }
        Window root = DefaultRootWindow(d);
        XSetWindowBackground(d, root, colour.pixel);
        XClearWindow(d, root);
        XSync(d, False);
        return true;
    }

    bool restore(std::string* error) override {
        Display* d = desktop_display();
        if (!d) return fail(error, "no X display");
        Window root = DefaultRootWindow(d);
        // None on the root window brings back the server's own default background.
        XSetWindowBackgroundPixmap(d, root, None);
        XClearWindow(d, root);
        XSync(d, False);
        return true;
    }

private:
    static bool fail(std::string* error, const char* what) {
        if (error) *error = what;
        return false;
    }
};

}  // namespace

DesktopBackground& root_window_background() {
    static RootWindowBackground instance;
    return instance;
}

}  // namespace osbn::platform
