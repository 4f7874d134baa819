#include "audio/worker_files.h"

#include "assets/private_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>

namespace osbn::audio_files {

namespace {
std::mutex g_log_lock;

void write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}
}  // namespace

std::string log_path() {
    const std::string dir = private_files::dir();
    return dir.empty() ? std::string() : dir + "/orimek_audio_worker.log";
}

std::string pidfile_path() {
    const std::string dir = private_files::dir();
    return dir.empty() ? std::string() : dir + "/orimek_audio_worker_pids.txt";
}

void append_log(const std::string& who, const std::string& message) {
    try {
        const std::string path = log_path();
        if (path.empty()) return;
        char stamp[32] = {0};
        const std::time_t now = std::time(nullptr);
        std::tm tm {};
        localtime_r(&now, &tm);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        const std::string line = std::string("[") + stamp + "] [" + who + " " + std::to_string(::getpid()) + "] " +
                                 message + "\n";
        std::lock_guard<std::mutex> guard(g_log_lock);
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size >= LOG_CAP_BYTES) {
            // Move the full log aside; whichever process gets here first does it, the others
            // then find the fresh file on their next line.
            ::close(fd);
            const std::string old = path + ".1";
            std::rename(path.c_str(), old.c_str());
            fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) return;
        }
        write_all(fd, line);
        ::close(fd);
    } catch (...) {  // this is the diagnostic log: there is nowhere else to tell
    }
}

void register_pid(long pid) {
    try {
        const std::string path = pidfile_path();
        if (path.empty()) return;
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        ::flock(fd, LOCK_EX);
        write_all(fd, std::to_string(pid) + "\n");
        ::flock(fd, LOCK_UN);
        ::close(fd);
    } catch (...) {  // unregistered, the worker still ends with its input pipe
    }
}

}  // namespace osbn::audio_files
