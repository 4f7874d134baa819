#include "platform/private_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace osbn::platform {

namespace {

// Creates `path` 0700 when missing; accepts an existing folder only when it is ours and not a link.
bool ensure_private(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

bool ensure_parent_chain(const std::string& path) {
    // Parents of the private folder are ordinary user folders (~/.cache may not exist yet).
    for (std::size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos) {
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v == '/') ? std::string(v) : std::string();
}

}  // namespace

std::string private_dir() {
    std::string base = env("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!base.empty() && (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) base.clear();
    if (base.empty()) base = env("XDG_CACHE_HOME");
    if (base.empty()) {
        const std::string home = env("HOME");
        if (home.empty()) return {};
        base = home + "/.cache";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string dir = base + "/ostrebane";
    if (!ensure_parent_chain(dir) || !ensure_private(dir)) return {};
    return dir;
}

std::string private_subdir(const std::string& sub) {
    std::string dir = private_dir();
    if (dir.empty()) return {};
    std::size_t start = 0;
    while (start <= sub.size()) {
        std::size_t end = sub.find('/', start);
        if (end == std::string::npos) end = sub.size();
        const std::string part = sub.substr(start, end - start);
        if (!part.empty()) {
            if (part == "." || part == "..") return {};
            dir += "/" + part;
            if (!ensure_private(dir)) return {};
        }
        start = end + 1;
    }
    return dir;
}

}  // namespace osbn::platform
