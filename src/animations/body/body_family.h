#pragma once
// The body family: the breathing body and the feet that stand under it.
#include <vector>

#include "animations/general/renderer_kind.h"

namespace osbn::anim {

// The renderer kinds of this family, in the order the layer table lists them.
const std::vector<RendererKind>& body_kinds();

}  // namespace osbn::anim
