#pragma once
// The shared animation state: one map from key to typed value that the host and every layer
// renderer hold by the same pointer. Each key is written by the component that computes it;
// readers give a default for a missing key and never fail on its absence, but a key holding a
// value of another type than the reader expects is an error (AnimTypeError).
//
// GUI thread only, no lock: renderers update and draw on the GUI thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animations/general/anim_value.h"

namespace osbn::anim {

class AnimState {
public:
    void set(const std::string& key, AnimValue value) { values_[key] = std::move(value); }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    void erase(const std::string& key) { values_.erase(key); }
    void clear() { values_.clear(); }
    size_t size() const { return values_.size(); }

    // The stored value, or nullptr when absent.
    const AnimValue* find(const std::string& key) const;

    // Typed reads: `fallback` when the key is absent (or holds none); AnimTypeError when it holds
    // another type. number() also accepts a flag (1/0).
    double number(const std::string& key, double fallback = 0.0) const;
    bool flag(const std::string& key, bool fallback = false) const;
    std::string text(const std::string& key, const std::string& fallback = {}) const;
    Vec2 pair(const std::string& key, Vec2 fallback = {0.0, 0.0}) const;
    std::optional<Vec2> opt_pair(const std::string& key) const;
    NumList list(const std::string& key, NumList fallback = {}) const;
    AnimMap map(const std::string& key, AnimMap fallback = {}) const;

    const AnimMap& all() const { return values_; }

private:
    AnimMap values_;
};

using AnimStatePtr = std::shared_ptr<AnimState>;

}  // namespace osbn::anim
