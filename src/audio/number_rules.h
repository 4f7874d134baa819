#pragma once
// Number rules the audio commands follow: text and JSON values read as numbers the way the
// senders and the stored settings expect ("0.5", " 1 ", "nan", true), and min/max that keep
// their first argument when a comparison with NaN fails, so clamp(NaN) gives the upper bound.
#include <optional>
#include <string_view>

#include "app/json_io.h"

namespace osbn::audio_num {

// A number read from text: optional blanks around a decimal or exponent number, or
// "nan"/"inf"/"infinity" with an optional sign (any case). Empty when the text is anything else.
std::optional<double> from_text(std::string_view text);

// A number read from a JSON value: numbers, booleans (1.0 / 0.0) and number texts.
std::optional<double> from_json(const json& value);

// min/max that return `a` unless `b` compares strictly smaller/larger.
inline double first_min(double a, double b) { return (b < a) ? b : a; }
inline double first_max(double a, double b) { return (b > a) ? b : a; }
// max(0, min(1, v)): NaN comes out as 1.0.
inline double clamp01(double v) { return first_max(0.0, first_min(1.0, v)); }

}  // namespace osbn::audio_num
