#pragma once
// Z-order changes of top-level windows on the X desktop. They change the stacking only: the
// window is never moved, resized or activated. A window manager is asked through the EWMH
// state (_NET_WM_STATE_ABOVE / _NET_WM_STATE_BELOW); the window is restacked directly as well,
// which is what counts for windows no manager frames (override-redirect, or no manager at all).

namespace osbn::platform {

// Top of the stack, kept above ordinary windows. False when there is no display or window.
bool raise_topmost(unsigned long window);
// Bottom of the stack (the wallpaper layer). False when there is no display or window.
bool lower_to_bottom(unsigned long window);

}  // namespace osbn::platform
