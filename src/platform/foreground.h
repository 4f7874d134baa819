#pragma once
// The desktop's foreground window and what the efficient-mode and top-most checks need to know
// about it: its class, whether it belongs to the desktop shell, and its frame rectangle.
#include <QRect>

#include <optional>
#include <string>

namespace osbn::platform {

// The active window (_NET_ACTIVE_WINDOW, else the input focus). 0 when there is none;
// nullopt when the desktop cannot be asked.
std::optional<unsigned long> foreground_window();

// The class part of WM_CLASS ("" when unknown). Searched upwards from a focus child.
std::string window_class(unsigned long window);

// Desktop and dock windows (_NET_WM_WINDOW_TYPE) count as part of the desktop shell.
bool is_shell_window(unsigned long window);

// The window's outer rectangle on the root window, frame extents included
// (left, top, width, height); nullopt when it cannot be read.
std::optional<QRect> window_frame_rect(unsigned long window);

}  // namespace osbn::platform
