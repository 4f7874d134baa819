#pragma once
// Process-wide folders and the active character's paths.
//
// The per-character paths are recomputed when the active character or form changes (hot swap,
// server form override); readers must call the accessors at each use, never cache the result.
#include <optional>
#include <string>

namespace osbn::paths {

inline constexpr const char* DEFAULT_CHAR = "dunmarch";

// Per-user folder for all mutable state, fixed for the process on first use: "<APPDATA>/Ostrebane"
// when APPDATA is set, else "<XDG_DATA_HOME or ~/.local/share>/Ostrebane". Created (mode 0700)
// with its "json" subfolder when missing. Also in a development run: never the program folder.
std::string user_data_dir();
// The same rule evaluated now, without creating anything (tests).
// Folder for the user's mutable data (parent of the program's own "Ostrebane" folder):
// $APPDATA when set (tests point it at a temporary folder), else $XDG_DATA_HOME, else
// ~/.local/share.
std::string user_data_parent();
std::string resolve_user_data_dir();
// Folder of the program's executable.
std::string exe_dir();
// Folder of the program's own files: the parent of the plain "animations" asset tree and the
// place of the packs shipped with the program (OSBN_ASSET_ROOT overrides; default exe_dir()).
std::string temp_dir();
// temp_dir() + "/animations".
std::string int_anims_dir();

// Whether `id` is one of the known characters (lower case).
bool is_known_char(const std::string& id);
// Whether `form` is an acceptable form id ("egg" or "form_<digits>").
bool is_valid_form(const std::string& form);

std::string active_char();
void set_active_char(const std::string& id);  // validated; unknown ids are refused (returns silently)
// Boot form; empty when none.
std::string active_form();
void set_active_form(const std::string& form);

std::string int_char_dir();     // temp_dir()/animations/<active char>
std::string ext_char_dir();     // exe_dir()/animations/<active char>
std::string visuals_path();     // int_char_dir()/visuals.json
std::string user_json_path();   // user_data_dir()/json/<active char>_settings.json
std::string char_json_path();   // user_data_dir()/json/char.json
std::string form_cache_path();  // user_data_dir()/json/form_cache.json
std::string overlay_state_path();   // user_data_dir()/overlay_state.json
std::string positions_json_path();  // user_data_dir()/json/positions.json
std::string app_settings_path();    // user_data_dir()/json/app_settings.json
std::string renders_dir();          // user_data_dir()/renders (captures)

// char_dir joined with form when form begins with "form_"; char_dir otherwise.
std::string form_asset_dir(const std::string& char_dir, const std::string& form);
// The core definition's path needs the asset reader: see assets/core_path.h.

}  // namespace osbn::paths
