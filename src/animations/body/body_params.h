#pragma once
// Reading configuration values of the body layers. A value in the live configuration is normally a
// plain number, but the exposed-parameter block it came from ({"ui_key", "default", ...}) must be
// accepted too; each reader below states what it does with a block and with a missing value.
#include <string_view>

#include "app/json_io.h"

namespace osbn::body {

// The sub-map `key` of `m`, or an empty map when `m` is not a map or has no map there.
const json& sub(const json& m, std::string_view key);

// A block yields its `default` (or `def` when it has none); null or missing yields `def`; a number
// or numeric text converts; anything else throws std::invalid_argument.
double pval(const json& v, double def = 0.0);
// `pval` of `m[key]`, `def` when the key is missing.
double pval_at(const json& m, std::string_view key, double def = 0.0);

// A number, or a block whose `default` is a number; missing key gives `def`. A block without
// `default` or any other value throws std::invalid_argument.
double num_at(const json& m, std::string_view key, double def);

// The configuration's overall scale: `master_scale` as a number or a block's `default`
// (1.0 when missing either way).
double get_master_scale(const json& cfg);

// Truth value of `m[key]` (`def` when missing; numbers count as true when non-zero).
bool flag_at(const json& m, std::string_view key, bool def = false);

}  // namespace osbn::body
