#pragma once
// The process-wide canvas size and supersampling constants.
//
// WIN_WIDTH x WIN_HEIGHT is the canvas the character is drawn on, in whole pixels; the overlay
// window is always WIN_WIDTH wide and WIN_HEIGHT + 32 high. Read them afresh at every use: the
// canvas-size rule rewrites them when the character or its scale changes.
#include <string>

namespace osbn::overlay {

int WIN_WIDTH();
int WIN_HEIGHT();
void set_canvas(int w, int h);

inline constexpr int DEFAULT_WIN_WIDTH = 1200;
inline constexpr int DEFAULT_WIN_HEIGHT = 2600;
// Height of the strip above the canvas.
inline constexpr int WINDOW_EXTRA_H = 32;

inline constexpr int SSAA_FACTOR = 2;
inline constexpr bool SSAA_PROFILE = false;
inline constexpr double SSAA_PROFILE_SEC = 5.0;

// Reads `canvas.win_width` / `canvas.win_height` from the core definition at `core_path`
// (through the asset reader) before any window exists: "[Canvas] Loaded from JSON: WxH", or
// "[Canvas] Could not load from JSON: <error>" and the current values stay.
void load_canvas_from_core(const std::string& core_path);

// Seconds on the monotonic high-resolution clock.
double mono_now();
// Seconds of wall-clock time since the epoch.
double wall_now();

}  // namespace osbn::overlay
