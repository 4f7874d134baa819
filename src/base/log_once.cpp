#include "base/log_once.h"

#include "base/log.h"

#include <exception>
#include <mutex>

namespace osbn {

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

std::string current_error_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

bool log_once(const std::string& cause, const std::string& line, const std::string& detail) {
    static std::mutex lock;
    static LogOnce* shared = new LogOnce;  // never destroyed: threads may still report at exit
    try {
        std::lock_guard<std::mutex> guard(lock);
        return shared->report(cause, line, detail);
    } catch (...) {
        return false;  // out of memory while reporting: there is nowhere left to tell
    }
}

void log_caught_once(const std::string& prefix, const std::string& where) noexcept {
    try {
        const std::string error = current_error_text();
        log_once(prefix + where, prefix + where + " failed: " + error, error);
    } catch (...) {
        // out of memory while building the line: there is nowhere left to tell
    }
}

}  // namespace osbn
