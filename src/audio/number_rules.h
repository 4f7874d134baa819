#pragma once
// Ordering rules the audio commands follow: min/max that keep their first argument when a
// comparison with NaN fails, so clamp(NaN) gives the upper bound. Numbers themselves are read
// with base/config_values.h.
namespace osbn::audio_num {

// min/max that return `a` unless `b` compares strictly smaller/larger.
inline double first_min(double a, double b) { return (b < a) ? b : a; }
inline double first_max(double a, double b) { return (b > a) ? b : a; }
// max(0, min(1, v)): NaN comes out as 1.0.
inline double clamp01(double v) { return first_max(0.0, first_min(1.0, v)); }

}  // namespace osbn::audio_num
