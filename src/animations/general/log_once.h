#pragma once
// Failure reporting for per-frame paths: one line per cause (a path, a program, a key) until that
// cause changes or is cleared, so a failure that repeats every frame does not flood the log.
#include <string>
#include <unordered_map>

namespace osbn::anim {

class LogOnce {
public:
    // Logs `line` (stdout, or stderr when `to_err`) unless `cause` was already reported with the
    // same detail. A different `detail` for the same cause counts as a new failure.
    // Returns whether the line was written.
    bool report(const std::string& cause, const std::string& line, const std::string& detail = {},
                bool to_err = false);
    // The cause is healthy again: its next failure is reported.
    void clear(const std::string& cause) { seen_.erase(cause); }
    void clear_all() { seen_.clear(); }
    bool reported(const std::string& cause) const { return seen_.count(cause) != 0; }

private:
    std::unordered_map<std::string, std::string> seen_;
};

}  // namespace osbn::anim
