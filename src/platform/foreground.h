#pragma once
// The desktop's foreground window and what the efficient-mode and top-most checks need to know
// about it: whether it is the desktop or a panel, and its frame rectangle.
#include <QRect>

#include <optional>

namespace osbn::platform {

// The active window (_NET_ACTIVE_WINDOW, else the input focus). 0 when there is none;
// nullopt when the desktop cannot be asked.
std::optional<unsigned long> foreground_window();

// Whether the window is the desktop or a panel (_NET_WM_WINDOW_TYPE_DESKTOP or _DOCK): these
// lie below the overlay and never stand in front of it. Searched upwards from a focus
// child; false when unknown.
bool is_shell_window(unsigned long window);

// The window's outer rectangle on the root window, frame extents included
// (left, top, width, height); nullopt when it cannot be read.
std::optional<QRect> window_frame_rect(unsigned long window);

}  // namespace osbn::platform
