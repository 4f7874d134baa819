#pragma once
// How character definitions and settings values compare and print. Reading them (numbers, truth,
// members) is base/config_values.h:
//   - numbers compare by value (1 == 1.0); a boolean is not a number (true != 1);
//   - in log lines null reads "None", booleans "True"/"False" and floats keep a ".0" ("1.0").
#include <cstdint>
#include <string>

#include "base/config_values.h"
#include "base/json_io.h"

namespace osbn::pyv {

// Equality by value: numbers by value whatever their kind; a boolean equals only a boolean;
// arrays element by element; objects by key set and values, whatever the order.
bool deep_equal(const json& a, const json& b);

// Text of a value in a log line: text as is, null "None", true "True", floats "1.0",
// containers in the literal form ({'a': 1, 'b': [None]}).
std::string str(const json& v);
// Literal form: like str, but text is quoted ('abc').
std::string repr(const json& v);
// A floating-point number as str() writes it ("1.0", "0.8", "1e-05").
std::string float_str(double d);

// Whether `s` begins with `prefix`.
inline bool starts_with(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace osbn::pyv
