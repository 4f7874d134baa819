#pragma once
// One solid colour for the desktop behind every window, and the way back to the desktop's own.
#include "base/json_io.h"

#include <QByteArray>

#include <functional>
#include <string>

namespace osbn::platform {
class DesktopBackground;
}

namespace osbn::overlay {

// A 4 x 4, 24-bit bottom-up bitmap of one colour (102 bytes). Throws std::invalid_argument when
// a component is outside 0..255.
QByteArray background_bitmap(int r, int g, int b);

// Where the colour is applied and what it keeps; the program sets the settings functions at start.
struct DesktopColourEnv {
    platform::DesktopBackground* background = nullptr;  // default: the root window
    std::string bitmap_path;                            // default: <user data>/osbn_bg.bmp
    std::function<json(const std::string&)> settings_get;
    std::function<bool(const std::string&, const json&)> settings_set;
};
DesktopColourEnv& desktop_colour_env();

// App setting holding what the desktop had before the first colour was set.
inline constexpr const char* DESKTOP_BACKGROUND_BACKUP_KEY = "desktop_background_backup";

// Writes the bitmap, remembers the desktop's previous background once, and applies the colour
// (queued on the GUI thread). Failures are logged as "[Wallpaper] Failed: ...".
void set_desktop_background_color(int r, int g, int b);
// Puts back the background remembered by the first set_desktop_background_color and forgets it.
void restore_desktop_background();

}  // namespace osbn::overlay
