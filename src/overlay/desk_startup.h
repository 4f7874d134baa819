#pragma once
// The desktop side's start-up steps, run by main() right after the overlay window is shown and
// the tray is set up.
#include "base/json_io.h"

#include <functional>
#include <string>

namespace osbn::overlay {

class OverlayDesk;

// Hands the app-wide settings store to the desk (first-run flag) and to the desktop colour
// (the desktop's previous background is remembered there).
void connect_app_settings(OverlayDesk& desk,
                          const std::function<json(const std::string&, const json&)>& settings_get,
                          const std::function<bool(const std::string&, const json&)>& settings_set);

// The display state at launch and the monitor-power watch, inside one guard ("[Overlay]
// Monitor-power registration skipped: ..."), then suspend and resume from the system bus.
void register_power_handling(OverlayDesk& desk);

// Shows the first-run welcome card 2500 ms from now unless the app setting "welcome_shown" is
// true. `settings_get(key, fallback)` reads the app-wide settings.
void schedule_first_run_welcome(OverlayDesk& desk,
                                const std::function<json(const std::string&, const json&)>& settings_get);

}  // namespace osbn::overlay
