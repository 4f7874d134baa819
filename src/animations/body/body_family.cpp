#include "animations/body/body_family.h"

#include "animations/body/breathing_uv.h"
#include "animations/body/feet_uv.h"

namespace osbn::anim {

const std::vector<RendererKind>& body_kinds() {
    static const std::vector<RendererKind> kinds = {
        {"BreathingUVRenderer", "animations.general.breathing_uv", &make_kind<BreathingUVRenderer>},
        {"FeetUVRenderer", "animations.general.feet_uv", &make_kind<FeetUVRenderer>},
    };
    return kinds;
}

}  // namespace osbn::anim
