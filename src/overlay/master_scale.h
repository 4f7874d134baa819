#pragma once
// The character's overall size: the effective master scale (user scale x the character's fixed
// factor x the bee's nectar shrink) and the scaled copy of one effect or spell configuration.
#include "base/json_io.h"
#include "overlay/frame_pacing.h"

namespace osbn {

// Effective scale now. The first call before any definition load takes the configuration's
// `master_scale` into both current and target. `summon_active` is the animation-state value.
double get_master_scale(const json& hunter_cfg, ScaleState& state, double summon_active);

// The scaled configuration: `display` width/height and `transform` offsets times `s`,
// `transform.offset_y` always written (plus `correction_y`), `transform.scale` times `s` only with
// `scale_scalar` and no explicit display size. Returns `in` itself when `s` is 1.0 and there is no
// correction, or when `in` is not a map; otherwise fills `storage` and returns it. The input is
// never modified. Throws std::invalid_argument on a `display`/`transform` that is not a map or a
// size/offset/scale that is not a number.
const json& apply_master_scale(const json& in, double s, json& storage, bool scale_scalar = true,
                               double correction_y = 0.0);

}  // namespace osbn
