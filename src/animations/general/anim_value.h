#pragma once
// Typed values shared between layer renderers: numbers, flags, text, pairs, small vectors and
// maps of further values. Used for the shared animation state, live-pose tables and shadow
// records. Reading a value as the wrong type throws AnimTypeError: a writer and a reader that
// disagree about a key's type is a bug to surface, not to paper over.
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace osbn::anim {

struct AnimTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class AnimValue;
using AnimMap = std::map<std::string, AnimValue>;
using Vec2 = std::array<double, 2>;
using NumList = std::vector<double>;

class AnimValue {
public:
    enum class Kind { None, Number, Bool, Text, Pair, List, Map };

    AnimValue() = default;
    AnimValue(double v) : v_(v) {}
    AnimValue(int v) : v_(static_cast<double>(v)) {}
    AnimValue(long v) : v_(static_cast<double>(v)) {}
    AnimValue(long long v) : v_(static_cast<double>(v)) {}
    AnimValue(bool v) : v_(v) {}
    AnimValue(std::string v) : v_(std::move(v)) {}
    AnimValue(const char* v) : v_(std::string(v)) {}
    AnimValue(Vec2 v) : v_(v) {}
    AnimValue(NumList v) : v_(std::move(v)) {}
    AnimValue(AnimMap v);

    AnimValue(const AnimValue& o);
    AnimValue(AnimValue&&) noexcept = default;
    AnimValue& operator=(const AnimValue& o);
    AnimValue& operator=(AnimValue&&) noexcept = default;
    ~AnimValue() = default;

    Kind kind() const;
    bool is_none() const { return kind() == Kind::None; }
    bool is_number() const { return kind() == Kind::Number; }

    // A number; a flag reads as 1 or 0 (flags and numbers are interchangeable for gates such
    // as "summon_active > 0.5"). Anything else throws.
    double as_number() const;
    bool as_bool() const;  // flag only
    const std::string& as_text() const;
    Vec2 as_pair() const;  // a pair, or a list of exactly two numbers
    const NumList& as_list() const;
    const AnimMap& as_map() const;
    AnimMap& as_map();

    bool operator==(const AnimValue& o) const;

private:
    using MapBox = std::unique_ptr<AnimMap>;
    std::variant<std::monostate, double, bool, std::string, Vec2, NumList, MapBox> v_;
};

// Name of a kind for error messages ("number", "pair", ...).
const char* kind_name(AnimValue::Kind k);

}  // namespace osbn::anim
