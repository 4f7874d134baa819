#include "animations/general/log_once.h"

#include "base/log.h"

namespace osbn::anim {

bool LogOnce::report(const std::string& cause, const std::string& line, const std::string& detail,
                     bool to_err) {
    auto it = seen_.find(cause);
    if (it != seen_.end() && it->second == detail) return false;
    seen_[cause] = detail;
    if (to_err)
        osbn::log_err(line);
    else
        osbn::log(line);
    return true;
}

}  // namespace osbn::anim
