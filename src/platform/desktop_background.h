#pragma once
// The desktop's own background behind every window. On plain X11 that is the root window's
// background; a desktop environment that draws its own wallpaper window covers it.
#include <string>

namespace osbn::platform {

class DesktopBackground {
public:
    virtual ~DesktopBackground() = default;
    // Fills the desktop with one colour. False with `error` filled when it could not be done.
    virtual bool set_color(int r, int g, int b, std::string* error) = 0;
    // Gives the desktop back the background it has of its own.
    virtual bool restore(std::string* error) = 0;
};

// The root-window background of the desktop display.
DesktopBackground& root_window_background();

}  // namespace osbn::platform
