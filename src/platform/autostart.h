#pragma once
// Start at log-on through the freedesktop autostart folder: the entry
// $XDG_CONFIG_HOME/autostart/ostrebane.desktop (default ~/.config) starts the program with
// --autostart. The entry being present means start-up is on, whatever its contents.
#include <string>

namespace osbn::platform {

std::string autostart_entry_path();

// The entry's text for the program at `exe` (an absolute path): Exec holds the path in double
// quotes, escaped by the desktop-entry rules, followed by " --autostart".
std::string autostart_entry_text(const std::string& exe);

bool autostart_entry_present();
// Write (atomically, creating the folder) or remove the entry. False with `error` filled on failure.
bool write_autostart_entry(const std::string& exe, std::string* error = nullptr);
bool remove_autostart_entry(std::string* error = nullptr);

}  // namespace osbn::platform
