#pragma once
// Per-frame paths report a failure once per cause (see base/log_once.h).
#include "base/log_once.h"

namespace osbn::anim {

using LogOnce = osbn::LogOnce;

}  // namespace osbn::anim
