#pragma once
// Where a character's core definition lies. Needs the asset reader (a form-less character may
// only have an egg definition).
#include <string>

namespace osbn {

// With a form: "<form_asset_dir(char_dir, form)>/core_<id>_<form>.json". Without: core_<id>.json
// in char_dir when that asset exists, else core_<id>_egg.json. Path only; nothing is read.
std::string resolve_core_path(const std::string& char_dir, const std::string& char_id, const std::string& form);

// resolve_core_path(int_char_dir(), active_char(), active_form()): the active CORE_JSON_PATH.
std::string core_json_path();

}  // namespace osbn
