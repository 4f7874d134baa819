#pragma once
// The per-character settings file: the guarantee that a usable file exists.
//
// A missing file, one that cannot be read, or one that holds something other than a JSON object
// is regenerated whole: every exposed parameter of the core definition at its default, plus the
// factory look's equip state from the shipped seed ("animations/_defaults/<id>_settings.json").
// A file that holds an object is never touched here. A file that does not parse (nesting deeper
// than the readers accept included) or holds no object is first kept beside the new one as
// "<name>.corrupt" (".corrupt.2", ... when that name is taken); one that cannot be kept is not
// replaced.
#include <string>
#include <vector>

#include "base/json_io.h"

namespace osbn::character {

// Each argument falls back to the active character's core path, settings path and id when empty.
void _ensure_default_settings(std::string core_path = {}, std::string user_path = {}, std::string char_name = {});

// ui_key -> default of every parameter block (an object with both keys) at any depth, inside
// objects or arrays; the first block of a key in the file wins, a later path overrides an earlier.
json _default_settings_from_core(const std::vector<std::string>& core_paths);

// The seed's equip state: variants, loadout, banner, badge (objects or arrays) and __toggle_ keys.
json _factory_equip_state(const std::string& char_name);

// Writes a settings-like object the way every writer of these files does: indent 2, non-ASCII
// escaped, through a temporary file. Returns false and fills `error` on failure.
bool write_settings_json(const std::string& path, const json& value, std::string* error = nullptr);

}  // namespace osbn::character
