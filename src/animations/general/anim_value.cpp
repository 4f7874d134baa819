#include "animations/general/anim_value.h"

namespace osbn::anim {

AnimValue::AnimValue(AnimMap v) : v_(std::make_unique<AnimMap>(std::move(v))) {}

AnimValue::AnimValue(const AnimValue& o) { *this = o; }

AnimValue& AnimValue::operator=(const AnimValue& o) {
    if (this == &o) return *this;
    if (const auto* m = std::get_if<MapBox>(&o.v_)) {
        v_ = std::make_unique<AnimMap>(**m);
    } else {
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (!std::is_same_v<T, MapBox>) v_ = x;
            },
            o.v_);
    }
    return *this;
}

AnimValue::Kind AnimValue::kind() const { return static_cast<Kind>(v_.index()); }

const char* kind_name(AnimValue::Kind k) {
    switch (k) {
        case AnimValue::Kind::None: return "none";
        case AnimValue::Kind::Number: return "number";
        case AnimValue::Kind::Bool: return "flag";
        case AnimValue::Kind::Text: return "text";
        case AnimValue::Kind::Pair: return "pair";
        case AnimValue::Kind::List: return "list";
        case AnimValue::Kind::Map: return "map";
    }
    return "?";
}

namespace {
[[noreturn]] void wrong(AnimValue::Kind have, const char* want) {
    throw AnimTypeError(std::string("anim value is a ") + kind_name(have) + ", not a " + want);
}
}  // namespace

double AnimValue::as_number() const {
    if (const auto* d = std::get_if<double>(&v_)) return *d;
    if (const auto* b = std::get_if<bool>(&v_)) return *b ? 1.0 : 0.0;
    wrong(kind(), "number");
}
bool AnimValue::as_bool() const {
    if (const auto* b = std::get_if<bool>(&v_)) return *b;
    wrong(kind(), "flag");
}
const std::string& AnimValue::as_text() const {
    if (const auto* s = std::get_if<std::string>(&v_)) return *s;
    wrong(kind(), "text");
}
Vec2 AnimValue::as_pair() const {
    if (const auto* p = std::get_if<Vec2>(&v_)) return *p;
    if (const auto* l = std::get_if<NumList>(&v_); l && l->size() == 2) return {(*l)[0], (*l)[1]};
    wrong(kind(), "pair");
}
const NumList& AnimValue::as_list() const {
    if (const auto* l = std::get_if<NumList>(&v_)) return *l;
    wrong(kind(), "list");
}
const AnimMap& AnimValue::as_map() const {
    if (const auto* m = std::get_if<MapBox>(&v_)) return **m;
    wrong(kind(), "map");
}
AnimMap& AnimValue::as_map() {
    if (auto* m = std::get_if<MapBox>(&v_)) return **m;
    wrong(kind(), "map");
}

bool AnimValue::operator==(const AnimValue& o) const {
    if (kind() != o.kind()) return false;
    if (const auto* m = std::get_if<MapBox>(&v_)) return **m == *std::get<MapBox>(o.v_);
    return v_ == o.v_;
}

}  // namespace osbn::anim
