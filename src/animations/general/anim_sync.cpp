#include "animations/general/anim_sync.h"

namespace osbn::anim {

AnimationWhiteboard::AnimationWhiteboard() {
    signal_table["force_inhale"] = false;
    signal_table["cape_blast"] = 0.0;
    signal_table["blade_charging"] = false;
    signal_table["blade_flash"] = false;
}

AnimValue AnimationWhiteboard::read(const std::string& key, AnimValue fallback) const {
    auto it = signal_table.find(key);
    return it == signal_table.end() ? fallback : it->second;
}

AnimationWhiteboard& board() {
    static AnimationWhiteboard b;
    return b;
}

}  // namespace osbn::anim
