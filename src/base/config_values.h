#pragma once
// Reading values out of the shared configuration (character definitions, settings files, the
// live merged configuration, spell and sound records). Definitions are hand-edited JSON, so a
// number may arrive as text ("0.5"), a boolean where a number is expected, or as the exposed
// parameter block it was merged from ({"ui_key", "default", ...}). Every reader of such values
// goes through this module, so they all agree:
//
//  - Text is read the way the definitions were written, independent of the user's locale (a Qt
//    application switches LC_NUMERIC to the environment's, where "0.5" would misread under a
//    comma decimal mark): blanks around, an optional sign, decimal digits with single underscores
//    between them, an optional fraction and exponent, or nan/inf/infinity in any case.
//  - Truth: null, false, 0, "", [] and {} are false, everything else true.
//  - Null and missing values take the caller's default. Values that cannot be read take the
//    default in the lenient readers (`number_or`, `number_at`) and throw ValueError in the strict
//    ones (`to_float`, `to_int`, `param`, `param_at`), which the caller reports once.
//  - Number rules: modulo is floored (the sign of the divisor), rounding goes half to even, and
//    division or modulo by zero throws ZeroDivisionError instead of giving inf or NaN.
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/json_io.h"

namespace osbn::cfg {

// A conversion that does not apply. The message names the value ("could not convert string to
// float: 'abc'").
struct ValueError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
struct ZeroDivisionError : std::domain_error {
    using std::domain_error::domain_error;
};

// ---- members ----

// Member `key` of `obj` when `obj` is an object holding it, else nullptr.
const json* get(const json& obj, std::string_view key);
// Member `key` of `obj`, or `fallback` when `obj` is no object or lacks the key.
json get_or(const json& obj, std::string_view key, const json& fallback);
// The object member `key` of `obj`; an empty object when `obj` is no object or the member is
// missing or not an object.
const json& sub(const json& obj, std::string_view key);
// The text member `key` of `obj`; `def` when missing or not text.
std::string text_at(const json& obj, std::string_view key, const std::string& def = {});

// ---- truth ----

// Whether `v` is true (see above). A null pointer stands for a missing key (false).
bool truthy(const json& v);
bool truthy(const json* v);
// Truth of `obj[key]`; `def` when the key is missing or null.
bool flag_at(const json& obj, std::string_view key, bool def = false);

// ---- text ----

// A number written as text (see above); empty when the text is anything else.
// Appends `s` in Python's quoted literal form ('a\'b'), as error texts and value logs show it.
void append_quoted(std::string& out, std::string_view s);

std::optional<double> parse_float(std::string_view text);
// A whole number written as text: blanks around, an optional sign, digits with single
// underscores between them. Empty for anything else, fractions included ("2.9").
std::optional<int64_t> parse_int(std::string_view text);

// ---- conversions ----

// Floating point: numbers, booleans (1/0) and number text. Anything else throws ValueError.
double to_float(const json& v);
bool try_float(const json& v, double& out);
// Whole number: integers as they are, floating point truncated toward zero, booleans 1/0, text
// holding a whole number. Anything else throws ValueError.
int64_t to_int(const json& v);
bool try_int(const json& v, int64_t& out);
// The number `v` holds (numbers, booleans, number text); empty for anything else.
std::optional<double> number(const json& v);

// ---- settings values (a number, or the exposed-parameter block it came from) ----

// Lenient: a block reads as its `default`; null, missing and unreadable values give `def`.
double number_or(const json* v, double def);
double number_or(const json& v, double def);
double number_at(const json& obj, std::string_view key, double def);

// What a strict reader does with a null under a present key (a missing key always gives `def`).
enum class Null { Default, Fail };

// Strict: a block reads as its `default` (`def` when it has none); null gives `def` (or throws
// with Null::Fail); anything that is not a number, boolean or number text throws ValueError.
double param(const json& v, double def = 0.0, Null null = Null::Default);
double param_at(const json& obj, std::string_view key, double def = 0.0, Null null = Null::Default);

// Plain numbers: a JSON number, or a block whose `default` is one; a missing key gives `def`.
// Anything else (text, booleans, null, a block without a numeric default) throws ValueError.
double plain_at(const json& obj, std::string_view key, double def);

// The configuration's overall scale: `master_scale` as a number, number text or a block's
// `default` (1.0 when missing or null); anything else throws ValueError.
double master_scale(const json& cfg);

// A setting read once: its value, or the error its read raised, rethrown where it is used (so a
// bad value fails the operation that uses it, as a per-use read would, but is parsed only once).
template <class T>
class Setting {
public:
    Setting() = default;
    Setting(T v) : v_(std::move(v)) {}
    template <class Read>
    static Setting of(Read&& read) {
        Setting s;
        try {
            s.v_ = read();
        } catch (...) {
            s.err_ = std::current_exception();
        }
        return s;
    }
    const T& operator()() const {
        if (err_) std::rethrow_exception(err_);
        return v_;
    }
    bool ok() const { return !err_; }

private:
    T v_{};
    std::exception_ptr err_;
};

// ---- number rules ----

// a % b with the sign of b; throws ZeroDivisionError when b is 0.
double mod(double a, double b);
// floor(a / b); throws ZeroDivisionError when b is 0.
double floordiv(double a, double b);
// a / b; throws ZeroDivisionError when b is 0.
double div(double a, double b);
// Nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
double round_half_even(double x);

// ---- revision of the shared configuration ----

// A number that changes whenever the shared configuration is replaced or edited in place.
// Renderers turn their settings into plain structs once per revision (see ParamsCache).
uint64_t revision();
// Call after replacing the shared configuration or editing it in place; returns the new revision.
uint64_t bump_revision();

// Settings read out of a configuration, kept until the configuration or its revision changes.
// The per-frame `display` lift is not a revision: renderers read `display` every frame.
template <class T>
class ParamsCache {
public:
    // The cached value for `cfg`, re-read with `read(cfg)` when `cfg` is another object than last
    // time, the revision moved, or invalidate() was called. A throwing read leaves the cache
    // empty, so the next call tries again.
    template <class Read>
    const T& get(const json& cfg, Read&& read) {
        const uint64_t rev = revision();
        if (!valid_ || src_ != &cfg || rev_ != rev) {
            valid_ = false;
            value_ = read(cfg);
            src_ = &cfg;
            rev_ = rev;
            valid_ = true;
            ++reads_;
        }
        return value_;
    }
    void invalidate() { valid_ = false; }
    // How often the settings were read (tests).
    uint64_t reads() const { return reads_; }

private:
    T value_{};
    const json* src_ = nullptr;
    uint64_t rev_ = 0;
    bool valid_ = false;
    uint64_t reads_ = 0;
};

}  // namespace osbn::cfg
