#pragma once
// The app-wide settings file json/app_settings.json in the user-data folder (toggles that do not
// belong to one character: "mipmaps_enabled", "welcome_shown").
//
// Every get reads the file afresh; every set reads, changes one key and writes the whole map
// back atomically (temporary file, then replace). A file that cannot be parsed is never
// overwritten blindly: set keeps a copy as app_settings.json.bad (".bad.2", ... when that name is
// taken) and logs it before writing.
#include <string>

#include "base/json_io.h"

namespace osbn::app_settings {

// The folder whose json/app_settings.json the store uses. Call before the first read; until then
// the store uses the program's user-data folder.
void set_user_data_dir(const std::string& path);
std::string file_path();

// The value under `key`, or `fallback` when the key is absent or the file is missing or
// unreadable (logged). Never throws for file errors.
json get(const std::string& key, const json& fallback = nullptr);
bool get_bool(const std::string& key, bool fallback);

// Stores `value` under `key`. Returns false (and logs "[AppSettings] write failed (...)") when
// the value could not be saved.
bool set(const std::string& key, const json& value);

}  // namespace osbn::app_settings
