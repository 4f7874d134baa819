#pragma once
// Developer tooling: writes the active character's core definition back with the current slider
// values as the parameter blocks' defaults. The running program never calls it.
#include <string>

#include "base/json_io.h"
#include "character/load_host.h"

namespace osbn::character {

// The definition as written: `pristine` (the parsed file, untouched by any load pass) with the
// `default` of every parameter block (outside lists) set to the value of its ui_key in `values`.
json definition_with_defaults(json pristine, const json& values);

// Indented text (2 spaces, non-ASCII escaped) with placement blocks {offset_x, offset_y, scale}
// and slider blocks {default, min, max} of plain numbers on one line each.
std::string compact_definition_text(const json& def);

// Writes definition_with_defaults(pristine definition of `core_path`, published settings) to
// `core_path` (the active core definition when empty), through a temporary file. Throws on
// failure, and in pack mode, where the definition is no plain file of its own.
void save_hunter_json(LoadHost& host, std::string core_path = {});

}  // namespace osbn::character
