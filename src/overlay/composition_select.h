#pragma once
// Two selections the frame composition makes over the live configuration's effects, both
// first-match scans in definition order that skip entries which are not maps.
#include <optional>
#include <string>

#include "base/json_io.h"

namespace osbn {

// The bee's master wing effect: the first effect on layer "wing_upper_l" (enabled or not);
// an empty map when there is none.
json _find_wing_master_effect(const json& effects);

// The name of the first enabled effect drawing on `layer` (its `layer`) or named `layer`.
std::optional<std::string> _find_active_effect_on_layer(const json& effects, const std::string& layer);

// Whether a shadow effect (enabled, with `shadow_for`) is queued this frame: not for a
// compute-only source; for a disabled source only while another enabled effect draws its layer.
bool shadow_source_allows(const json& effects, const json& shadow_effect);

}  // namespace osbn
