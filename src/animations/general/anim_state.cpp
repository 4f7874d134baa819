#include "animations/general/anim_state.h"

namespace osbn::anim {

const AnimValue* AnimState::find(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.is_none()) return nullptr;
    return &it->second;
}

double AnimState::number(const std::string& key, double fallback) const {
    const AnimValue* v = find(key);
    return v ? v->as_number() : fallback;
}
bool AnimState::flag(const std::string& key, bool fallback) const {
    const AnimValue* v = find(key);
    return v ? v->as_bool() : fallback;
}
std::string AnimState::text(const std::string& key, const std::string& fallback) const {
    const AnimValue* v = find(key);
    return v ? v->as_text() : fallback;
}
Vec2 AnimState::pair(const std::string& key, Vec2 fallback) const {
    const AnimValue* v = find(key);
    return v ? v->as_pair() : fallback;
}
std::optional<Vec2> AnimState::opt_pair(const std::string& key) const {
    const AnimValue* v = find(key);
    if (!v) return std::nullopt;
    return v->as_pair();
}
NumList AnimState::list(const std::string& key, NumList fallback) const {
    const AnimValue* v = find(key);
    return v ? v->as_list() : fallback;
}
AnimMap AnimState::map(const std::string& key, AnimMap fallback) const {
    const AnimValue* v = find(key);
    return v ? v->as_map() : fallback;
}

}  // namespace osbn::anim
