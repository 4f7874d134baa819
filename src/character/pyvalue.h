#pragma once
// The value rules of character definitions and settings files.
//
// Definitions and settings are hand-edited JSON, so numbers turn up as text ("3"), booleans turn
// up where numbers are expected, and so on. These helpers decide such values the same way
// everywhere (the full load pass and the fast variant swap must agree to the last case):
//   - a value is "set" unless it is missing, null, false, 0, "", [] or {};
//   - whole-number conversion truncates numbers toward zero and accepts text holding a whole
//     number ("3", " -2 "), never text holding a fraction ("2.9");
//   - number conversion accepts numbers, booleans (1/0) and text holding a decimal number;
//   - numbers compare by value (1 == 1.0); a boolean is not a number (true != 1);
//   - in log lines null reads "None", booleans "True"/"False" and floats keep a ".0" ("1.0").
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/json_io.h"

namespace osbn::pyv {

// A conversion that does not apply (the message names the value like "int() of 'abc'").
struct ValueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether `v` counts as set (see above). A null pointer stands for a missing key.
bool is_set(const json& v);
bool is_set(const json* v);

// Member `key` of `obj` when `obj` is an object holding it, else nullptr.
const json* get(const json& obj, const std::string& key);
// Member `key` of `obj`, or `fallback` when `obj` is no object or lacks the key.
json get_or(const json& obj, const std::string& key, const json& fallback);

bool is_number(const json& v);  // integer or floating point, not boolean
bool is_text(const json& v);

// Whole number: integer as is, floating point truncated toward zero, boolean 1/0, text holding
// a whole number (surrounding blanks allowed). Anything else throws ValueError.
int64_t to_int(const json& v);
// Like to_int, but returns false instead of throwing.
bool try_int(const json& v, int64_t& out);
// Floating point: numbers, booleans, text holding a decimal number ("0.75", "1e-3", " 2 ").
// Anything else throws ValueError.
double to_float(const json& v);
bool try_float(const json& v, double& out);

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
