#pragma once
// Failure reporting that does not flood the log: one line per cause (a path, a program, a key, a
// call) until that cause changes or is cleared. Per-frame paths keep their own LogOnce; catch-alls
// outside them use the shared, thread-safe log_once().
#include <string>
#include <unordered_map>

namespace osbn {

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

// The exception being handled, for a catch-all's line: its message, or "unknown error".
// Only valid inside a catch block.
std::string current_error_text();

// Process-wide LogOnce, safe from any thread. Never throws.
bool log_once(const std::string& cause, const std::string& line, const std::string& detail = {});

// Inside a catch-all: logs "<prefix><where> failed: <error>" once per call site and error.
void log_caught_once(const std::string& prefix, const std::string& where) noexcept;

}  // namespace osbn
