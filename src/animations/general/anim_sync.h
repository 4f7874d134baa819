#pragma once
// The animation signal board: one process-wide table of named signal_table through which a layer can
// announce what it does and another can react in the same frame, without a link made by the host.
// GUI thread only.
#include <string>

#include "animations/general/anim_value.h"

namespace osbn::anim {

class AnimationWhiteboard {
public:
    AnimationWhiteboard();
    // Stores `value` under `key`, adding or replacing.
    void write(const std::string& key, AnimValue value) { signal_table[key] = std::move(value); }
    // The value under `key`, or `fallback` (none by default) when absent.
    AnimValue read(const std::string& key, AnimValue fallback = {}) const;

    // The signals by name (Qt reserves the word "signals").
    AnimMap signal_table;
};

// The one board of the process, created on first use.
AnimationWhiteboard& board();

}  // namespace osbn::anim
