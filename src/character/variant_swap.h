#pragma once
// The fast variant swap: writes a chosen variant's textures and masks straight into the live
// configuration and into every renderer's copy of it, when that is all the choice changes.
#include <string>

#include "character/load_host.h"

namespace osbn::character {

// true: applied in place (also when its files are missing: nothing to do). false: declined; the
// caller runs a full load pass.
bool swap_variant(LoadHost& host, const std::string& slot, const std::string& vid);

// A variant block's unlock level, as both the swap and the full pass read it (`level`, 1 when
// missing; numbers truncated, text holding a whole number parsed). Throws cfg::ValueError.
int64_t variant_level(const json& variant);

}  // namespace osbn::character
