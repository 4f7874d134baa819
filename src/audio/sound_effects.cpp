#include "audio/sound_effects.h"

#include "base/json_io.h"
#include "base/paths.h"
#include "base/log_once.h"
#include "assets/pak_loader.h"
#include "base/config_values.h"
#include "audio/number_rules.h"
#include "audio/worker_files.h"
#include "assets/private_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace osbn {

namespace {

constexpr double SPAWN_COOLDOWN_S = 1.0;
// Sound cache folders inside the private folder.
constexpr const char* GEAR_CACHE_SUB = "ostrebane_audio_cache_gear";
constexpr const char* PLAY_CACHE_SUB = "ostrebane_audio_cache_snd";
constexpr double LOOP_HEARTBEAT_S = 1.0;
constexpr double LOOP_VOL_EPSILON = 0.012;
// The liveness probe: every PROBE_INTERVAL_S the worker gets {"op": "ping"} and answers "pong"
// from a thread that loading and mixing never block, as long as its main thread still turns.
// A worker that has not answered for ANSWER_LIMIT_S is killed and replaced. Generous: a loaded
// machine must never lose a working worker.
constexpr double PROBE_INTERVAL_S = 2.0;
constexpr double ANSWER_LIMIT_S = 20.0;

double monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void mlog(const std::string& message) { audio_files::append_log("parent pid", message); }

bool disk_exists(const std::string& p) {
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

// Whether `path` names a file of the plain asset tree beside the program.
bool inside_asset_tree(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] != '/') return true;  // relative paths are asset keys
    const std::string tree = pak::asset_root() + "/animations/";
    return path.compare(0, tree.size(), tree) == 0;
}

// ---- worker supervision state ------------------------------------------------------------

struct WorkerHandle {
    pid_t pid = -1;
    int fd = -1;              // the worker's standard input
    int answers = -1;         // its standard output: the probe's answers
    double last_answer = 0.0; // monotonic time of the latest answer (the start counts as one)
    double last_probe = 0.0;
    std::string tail;         // the end of the answers read so far, for an answer split between reads
};

std::mutex g_worker_lock;
std::optional<WorkerHandle> g_worker;
double g_last_spawn_attempt = 0.0;
std::atomic<long long> g_generation{0};
std::vector<pid_t> g_unreaped;  // killed children not yet collected
std::string g_exe_override;
std::function<void(const std::string&)> g_tap;
std::atomic<double> g_probe_interval{PROBE_INTERVAL_S};
std::atomic<double> g_answer_limit{ANSWER_LIMIT_S};

std::mutex g_master_lock;
double g_master_volume = 1.0;

struct LoopRecord {
    std::string requested;
    std::string resolved;
    double volume = 1.0;
    double last_full_send = 0.0;
    long long generation = 0;
};
std::mutex g_loops_lock;
std::map<std::string, LoopRecord> g_loops;  // the active loops and what was last sent for each

std::mutex g_extract_lock;
std::map<std::string, std::string> g_gear_cache;
std::optional<std::string> g_gear_dir;
std::map<std::string, std::string> g_play_cache;
std::optional<std::string> g_play_dir;

void reap_unreaped_locked() {
    std::vector<pid_t> keep;
    for (pid_t pid : g_unreaped) {
        int st = 0;
        const pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == 0) keep.push_back(pid);
    }
    g_unreaped.swap(keep);
}

// Whether the tracked worker is still running; collects it when it has ended.
bool alive_locked() {
    if (!g_worker) return false;
    int st = 0;
    const pid_t r = ::waitpid(g_worker->pid, &st, WNOHANG);
    if (r == 0) return true;
    if (r == g_worker->pid) g_worker->pid = -1;  // collected: never signal that id again
    return false;
}

// Kills and forgets the tracked worker; waits at most `wait_s` for it to be collected.
void forget_worker_locked(double wait_s) {
    if (!g_worker) return;
    const pid_t pid = g_worker->pid;
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        bool collected = false;
        const double deadline = monotonic() + wait_s;
        do {
            int st = 0;
            const pid_t r = ::waitpid(pid, &st, WNOHANG);
            if (r == pid || r < 0) {
                collected = true;
                break;
            }
            if (wait_s <= 0.0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (monotonic() < deadline);
        if (!collected) g_unreaped.push_back(pid);
    }
    if (g_worker->fd >= 0) ::close(g_worker->fd);
    if (g_worker->answers >= 0) ::close(g_worker->answers);
    g_worker.reset();
}

std::string quote_arg(const std::string& a) {
    std::string out = "'";
    for (char c : a) {
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out + "'";
}

std::string json_escape_ascii(const std::string& s) {
    std::string out;
    auto hex4 = [&](unsigned v) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", v & 0xFFFFu);
        out += buf;
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) hex4(c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // Decode one UTF-8 sequence; a broken one becomes U+FFFD.
        unsigned cp = 0xFFFD;
        int len = 1;
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
        else len = 0;
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            cp = 0xFFFD;
            len = 1;
        }
        if (cp >= 0x10000) {
            const unsigned v = cp - 0x10000;
            hex4(0xD800 + (v >> 10));
            hex4(0xDC00 + (v & 0x3FF));
        } else {
            hex4(cp);
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Writes one whole line to the tracked worker; false when the worker must be dropped.
// Called with g_worker_lock held, so the pipe is never closed under a write.
enum class WriteResult { Written, Full, Broken };
WriteResult write_line_locked(const std::string& line) {
    const ssize_t n = ::write(g_worker->fd, line.data(), line.size());
    if (n == static_cast<ssize_t>(line.size())) return WriteResult::Written;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return WriteResult::Full;
    return WriteResult::Broken;  // a broken pipe, or a part of a line (the stream is then corrupt)
}

void send_raw(const SoundCommand& cmd);
double get_master();

// ---- the supervisor thread ---------------------------------------------------------------
//
// One long-lived thread probes the worker and starts every worker. Starting them all from it
// matters: a worker dies with the thread that started it (platform::die_with_parent), and a
// caller's thread may end long before the program does.

struct Supervisor {
    std::mutex lock;
    std::condition_variable wake, done;
    const std::function<void()>* job = nullptr;  // one at a time: callers hold g_worker_lock
    bool job_done = false;
    std::thread::id id;
};

void supervise(Supervisor* s);

Supervisor& supervisor() {
    // Never destroyed: the detached thread waits on it until the process ends.
    static Supervisor* s = [] {
        auto* made = new Supervisor;
        std::lock_guard<std::mutex> guard(made->lock);  // the thread starts once the id is stored
        std::thread t(supervise, made);
        made->id = t.get_id();
        t.detach();
        return made;
    }();
    return *s;
}

// Runs `fn` on the supervisor thread and waits for it.
void on_supervisor(const std::function<void()>& fn) {
    Supervisor& s = supervisor();
    if (std::this_thread::get_id() == s.id) {
        fn();
        return;
    }
    std::unique_lock<std::mutex> guard(s.lock);
    s.job = &fn;
    s.job_done = false;
    s.wake.notify_all();
    s.done.wait(guard, [&] { return s.job_done; });
    s.job = nullptr;
}

void spawn_now_locked(const std::vector<std::string>& args, bool& started) {
    started = false;
    static std::once_flag sigpipe_once;
    // A dead worker must not take the overlay with it: writes to its pipe then fail with EPIPE.
    std::call_once(sigpipe_once, [] { ::signal(SIGPIPE, SIG_IGN); });

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        mlog("spawn FAILED args=[...]: pipe: " + std::string(std::strerror(errno)));
        return;
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        mlog("spawn FAILED args=[...]: pipe: " + std::string(std::strerror(errno)));
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, def;
    sigemptyset(&none);
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    sigaddset(&def, SIGTERM);
    sigaddset(&def, SIGINT);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &def);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, args[0].c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(fds[1]);
        ::close(out[0]);
        std::string list = "[";
        for (std::size_t i = 0; i < args.size(); ++i) list += (i ? ", " : "") + quote_arg(args[i]);
        list += "]";
        mlog("spawn FAILED args=" + list + ": [Errno " + std::to_string(rc) + "] " + std::strerror(rc));
        return;
    }
    // Writes never wait on a worker that stopped reading: a full pipe drops the command.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    const double now = monotonic();
    g_worker = WorkerHandle{pid, fds[1], out[0], now, now, {}};
    mlog("spawned worker pid " + std::to_string(pid));
    ++g_generation;
    started = true;
}

void spawn_locked(const std::vector<std::string>& args, bool& started) {
    on_supervisor([&] { spawn_now_locked(args, started); });
}

std::string one_decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// One round of the probe: collects the answers, replaces a worker that has not answered for
// the limit, and sends the next probe. Returns true when it started a new worker.
bool probe_worker() {
    // Never waits for the lock: a caller holding it may be waiting for this thread to start a worker.
    std::unique_lock<std::mutex> guard(g_worker_lock, std::try_to_lock);
    if (!guard || !g_worker || !alive_locked()) return false;
    WorkerHandle& w = *g_worker;
    const double now = monotonic();
    char buf[256];
    for (ssize_t n; (n = ::read(w.answers, buf, sizeof buf)) > 0;) {
        w.tail.append(buf, static_cast<std::size_t>(n));
        if (w.tail.find("pong") != std::string::npos) w.last_answer = now;
        if (w.tail.size() > 3) w.tail.erase(0, w.tail.size() - 3);
    }
    const double silent = now - w.last_answer;
    if (silent > g_answer_limit.load()) {
        mlog("worker pid " + std::to_string(w.pid) + " did not answer for " + one_decimal(silent) +
             "s \xE2\x80\x94 killed, starting a new one");
        forget_worker_locked(0.5);
        g_last_spawn_attempt = now;
        const std::string exe = SoundManager::_own_exe_path();
        bool started = false;
        if (!exe.empty()) spawn_now_locked({exe, "--audio-worker"}, started);
        if (started) {
            // Like every new worker, the replacement gets the master volume first; the loops
            // follow through their generation check.
            const std::string line = SoundCommand().text("op", "master_volume").number("volume", get_master()).line();
            if (write_line_locked(line + "\n") == WriteResult::Written && g_tap) g_tap(line);
        }
        return started;
    }
    if (now - w.last_probe >= g_probe_interval.load()) {
        w.last_probe = now;
        if (write_line_locked("{\"op\": \"ping\"}\n") == WriteResult::Broken) forget_worker_locked(0.0);
    }
    return false;
}

void supervise(Supervisor* s) {
    std::unique_lock<std::mutex> guard(s->lock);
    for (;;) {
        const double step = std::clamp(g_probe_interval.load() / 2.0, 0.01, 1.0);
        s->wake.wait_for(guard, std::chrono::duration<double>(step), [&] { return s->job && !s->job_done; });
        if (s->job && !s->job_done) {
            try {
                (*s->job)();
            } catch (...) {
                osbn::log_caught_once("[SoundManager] ", "supervisor job");
            }
            s->job_done = true;
            s->done.notify_all();
            continue;
        }
        guard.unlock();
        try {
            probe_worker();
        } catch (...) {
            osbn::log_caught_once("[SoundManager] ", "worker probe");
        }
        guard.lock();
    }
}

bool ensure_worker() {
    bool started = false;
    {
        std::lock_guard<std::mutex> guard(g_worker_lock);
        reap_unreaped_locked();
        if (alive_locked()) return true;
        const double now = monotonic();
        if (now - g_last_spawn_attempt < SPAWN_COOLDOWN_S) return false;
        g_last_spawn_attempt = now;
        if (g_worker) forget_worker_locked(0.1);
        const std::string exe = SoundManager::_own_exe_path();
        if (exe.empty()) return false;
        spawn_locked({exe, "--audio-worker"}, started);
        if (!started) return false;
    }
    double master = 1.0;
    {
        std::lock_guard<std::mutex> guard(g_master_lock);
        master = g_master_volume;
    }
    send_raw(SoundCommand().text("op", "master_volume").number("volume", master));
    std::lock_guard<std::mutex> guard(g_worker_lock);
    return alive_locked();
}

void send_raw(const SoundCommand& cmd) {
    try {
        if (!ensure_worker()) return;
        const std::string line = cmd.line();
        std::lock_guard<std::mutex> guard(g_worker_lock);
        if (!g_worker || g_worker->fd < 0) return;  // forgotten by another thread meanwhile
        switch (write_line_locked(line + "\n")) {
            case WriteResult::Written:
                if (g_tap) g_tap(line);
                break;
            case WriteResult::Full:
                break;  // the worker is not reading; the command is dropped
            case WriteResult::Broken:
                forget_worker_locked(0.0);
                break;
        }
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "send");
    }
}

double get_master() {
    std::lock_guard<std::mutex> guard(g_master_lock);
    return g_master_volume;
}

// The pack entry `key` as a file in the private folder's `sub` folder. The service reuses an
// existing copy only when it holds exactly these bytes (a newer pack or a copy cut short by a
// crash is rewritten) and writes through a temporary name. Empty on failure.
std::string extract_pack_entry(const std::string& key, const std::string& sub, const std::string& name) {
    const QByteArray bytes = pak::read(key);
    return private_files::materialize(sub, name, bytes);
}

void send_loop_start(const std::string& key, const std::string& resolved, double vol) {
    send_raw(SoundCommand().text("op", "loop_start").text("key", key).text("path", resolved).number("volume", vol));
}
void send_loop_volume(const std::string& key, double vol) {
    send_raw(SoundCommand().text("op", "loop_volume").text("key", key).number("volume", vol));
}

}  // namespace

// ---- commands --------------------------------------------------------------------------------

SoundCommand& SoundCommand::text(const std::string& name, const std::string& value) {
    fields.push_back(Field{name, true, value, 0.0});
    return *this;
}

SoundCommand& SoundCommand::number(const std::string& name, double value) {
    fields.push_back(Field{name, false, {}, value});
    return *this;
}

std::string SoundCommand::line() const {
    std::string out = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ", ";
        out += "\"" + json_escape_ascii(fields[i].name) + "\": ";
        if (fields[i].is_text) out += "\"" + json_escape_ascii(fields[i].text) + "\"";
        else out += sound_float_text(fields[i].number);
    }
    return out + "}";
}

std::string sound_float_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci = [-]d[.ddd]e[+-]XX : rebuild in the fixed form for ordinary magnitudes.
    const auto epos = sci.find('e');
    const int exp10 = std::stoi(sci.substr(epos + 1));
    std::string mant = sci.substr(0, epos);
    bool neg = false;
    if (!mant.empty() && mant[0] == '-') neg = true, mant.erase(0, 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    std::string out;
    if (exp10 < -4 || exp10 >= 16) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += e;
    } else if (exp10 < 0) {
        out = "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
    } else {
        const std::size_t int_len = static_cast<std::size_t>(exp10) + 1;
        if (digits.size() <= int_len) {
            out = digits + std::string(int_len - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    }
    return neg ? "-" + out : out;
}

bool is_single_path_component(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// ---- resolution -------------------------------------------------------------------------------

std::string SoundManager::GEAR_SOUNDS_DIR() { return paths::exe_dir() + "/animations/interface/gear_sounds"; }

std::optional<std::string> SoundManager::_resolve_gear_sound(const std::string& filename, const std::string& sounds_dir) {
    try {
        if (!is_single_path_component(filename)) return std::nullopt;
        // In pack mode only the packs are read: no loose file stands in for a packed sound.
        const std::string loose = sounds_dir + "/" + filename;
        if (!pak::PAK_MODE() && disk_exists(loose)) return loose;
        const std::string key = "animations/interface/gear_sounds/" + filename;
        if (!pak::exists(key)) return std::nullopt;
        std::lock_guard<std::mutex> guard(g_extract_lock);
        if (auto it = g_gear_cache.find(filename); it != g_gear_cache.end()) {
            if (disk_exists(it->second)) return it->second;
            g_gear_cache.erase(it);  // removed behind our back (temp cleaner): extract again
        }
        const std::string target = extract_pack_entry(key, GEAR_CACHE_SUB, filename);
        if (target.empty()) return std::nullopt;
        g_gear_dir = target.substr(0, target.rfind('/'));
        g_gear_cache[filename] = target;
        return target;
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "_resolve_gear_sound");
        return std::nullopt;
    }
}

std::optional<std::string> SoundManager::_resolve_playable(const std::string& path) {
    try {
        if (path.empty()) return std::nullopt;
        if (!pak::PAK_MODE()) {
            if (disk_exists(path)) return path;
        } else if (!pak::exists(path)) {
            // In pack mode only the packs are read for the asset tree; files elsewhere (the
            // copies made out of the packs) are played as they are.
            if (inside_asset_tree(path) || !disk_exists(path)) return std::nullopt;
            return path;
        }
        if (!pak::exists(path)) return std::nullopt;
        std::lock_guard<std::mutex> guard(g_extract_lock);
        if (auto it = g_play_cache.find(path); it != g_play_cache.end()) {
            if (disk_exists(it->second)) return it->second;
            g_play_cache.erase(it);
        }
        std::string name = pak::_normalize(path);
        std::replace(name.begin(), name.end(), '/', '_');
        if (!is_single_path_component(name)) return std::nullopt;
        const std::string target = extract_pack_entry(path, PLAY_CACHE_SUB, name);
        if (target.empty()) return std::nullopt;
        g_play_dir = target.substr(0, target.rfind('/'));
        g_play_cache[path] = target;
        return target;
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "_resolve_playable");
        return std::nullopt;
    }
}

bool SoundManager::_sound_exists(const std::string& path) {
    try {
        if (path.empty()) return false;
        if (disk_exists(path)) return true;
        return pak::exists(path);
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "_sound_exists");
        return false;
    }
}

bool SoundManager::sound_exists(const std::string& full_path) { return _sound_exists(full_path); }

// ---- one-shots and master ---------------------------------------------------------------------

void SoundManager::play(const std::string& filename, const std::string& sounds_dir, double volume) {
    try {
        if (auto p = _resolve_gear_sound(filename, sounds_dir))
            send_raw(SoundCommand().text("op", "play").text("path", *p).number("volume", volume));
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "play");
    }
}

void SoundManager::play_path(const std::string& full_path, double volume) {
    try {
        if (auto p = _resolve_playable(full_path))
            send_raw(SoundCommand().text("op", "play").text("path", *p).number("volume", volume));
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "play_path");
    }
}

void SoundManager::play_path_cached(const std::string& p, double v) { play_path(p, v); }
void SoundManager::play_path_qmedia(const std::string& p, double v) { play_path(p, v); }
void SoundManager::play_path_mixer(const std::string& p, double v) { play_path(p, v); }
void SoundManager::play_path_pooled(const std::string& p, double v, int) { play_path(p, v); }

void SoundManager::set_master_volume(double v) {
    try {
        const double clamped = audio_num::clamp01(v);
        {
            std::lock_guard<std::mutex> guard(g_master_lock);
            g_master_volume = clamped;
        }
        send_raw(SoundCommand().text("op", "master_volume").number("volume", get_master()));
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "set_master_volume");
    }
}

void SoundManager::set_master_volume(const std::string& v) {
    const auto n = cfg::parse_float(v);
    if (!n) return;
    set_master_volume(*n);
}

double SoundManager::get_master_volume() {
    try {
        return get_master();
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "get_master_volume");
        return 1.0;
    }
}

// ---- loops -----------------------------------------------------------------------------------

void SoundManager::start_loop(const std::string& key, const std::string& full_path, double vol) {
    try {
        const double now = monotonic();
        enum class Send { None, Volume, Full, New } decision = Send::New;
        std::string resolved;
        {
            std::lock_guard<std::mutex> guard(g_loops_lock);
            auto it = g_loops.find(key);
            if (it != g_loops.end() && it->second.requested == full_path) {
                LoopRecord& rec = it->second;
                const long long gen = g_generation.load();
                if (rec.generation != gen || now - rec.last_full_send >= LOOP_HEARTBEAT_S) {
                    rec = LoopRecord{full_path, rec.resolved, vol, now, gen};
                    decision = Send::Full;
                } else if (std::fabs(rec.volume - vol) > LOOP_VOL_EPSILON) {
                    rec.volume = vol;
                    decision = Send::Volume;
                } else {
                    decision = Send::None;
                }
                resolved = rec.resolved;
            }
        }
        switch (decision) {
            case Send::None: return;
            case Send::Volume: send_loop_volume(key, vol); return;
            case Send::Full: send_loop_start(key, resolved, vol); return;
            case Send::New: break;
        }
        const auto res = _resolve_playable(full_path);
        if (!res) return;
        {
            const long long gen = g_generation.load();
            std::lock_guard<std::mutex> guard(g_loops_lock);
            g_loops[key] = LoopRecord{full_path, *res, vol, now, gen};
        }
        send_loop_start(key, *res, vol);
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "start_loop");
    }
}

void SoundManager::set_loop_volume(const std::string& key, double vol) {
    try {
        {
            std::lock_guard<std::mutex> guard(g_loops_lock);
            auto it = g_loops.find(key);
            if (it != g_loops.end()) {
                if (std::fabs(it->second.volume - vol) <= LOOP_VOL_EPSILON) return;
                it->second.volume = vol;
            }
        }
        send_loop_volume(key, vol);
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "set_loop_volume");
    }
}

void SoundManager::stop_loop(const std::string& key) {
    try {
        bool known = false;
        {
            std::lock_guard<std::mutex> guard(g_loops_lock);
            known = g_loops.erase(key) > 0;
        }
        if (known) send_raw(SoundCommand().text("op", "loop_stop").text("key", key));
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "stop_loop");
    }
}

bool SoundManager::is_loop_active(const std::string& key) {
    try {
        std::lock_guard<std::mutex> guard(g_loops_lock);
        return g_loops.count(key) > 0;
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "is_loop_active");
        return false;
    }
}

void SoundManager::start_rate_loop(const std::string& key, const std::string& full_path, double volume, double) {
    start_loop(key, full_path, volume);
}
void SoundManager::stop_rate_loop(const std::string& key) { stop_loop(key); }
void SoundManager::set_rate_loop_volume(const std::string& key, double volume) { set_loop_volume(key, volume); }
void SoundManager::set_rate_loop_rate(const std::string&, double) {}

void SoundManager::stop_all_audio() {
    try {
        {
            std::lock_guard<std::mutex> guard(g_loops_lock);
            g_loops.clear();
        }
        send_raw(SoundCommand().text("op", "stop_all"));
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "stop_all_audio");
    }
}

std::vector<std::string> SoundManager::list_active_loop_keys() {
    try {
        std::lock_guard<std::mutex> guard(g_loops_lock);
        std::vector<std::string> out;
        for (const auto& [k, v] : g_loops) {
            (void)v;
            out.push_back(k);
        }
        return out;
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "list_active_loop_keys");
        return {};
    }
}

// ---- worker control --------------------------------------------------------------------------

std::string SoundManager::_own_exe_path() {
    if (!g_exe_override.empty()) return disk_exists(g_exe_override) ? g_exe_override : std::string();
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        if (disk_exists(buf)) return buf;
    }
    if (QCoreApplication::instance()) {
        const QString p = QCoreApplication::applicationFilePath();
        if (!p.isEmpty() && QFileInfo::exists(p)) return QFileInfo(p).absoluteFilePath().toStdString();
    }
    return {};
}

bool SoundManager::_ensure_worker() {
    try {
        return ensure_worker();
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "_ensure_worker");
        return false;
    }
}

int SoundManager::_kill_all_known_workers() {
    int count = 0;
    try {
        const std::string path = audio_files::pidfile_path();
        if (path.empty()) return 0;
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return 0;
        ::flock(fd, LOCK_EX);  // workers append under the same lock: nothing slips between read and empty
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
        if (::ftruncate(fd, 0) != 0) { /* the ids are still acted on */ }
        ::flock(fd, LOCK_UN);
        ::close(fd);

        std::vector<long> ids;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const auto b = line.find_first_not_of(" \t\r\n\v\f");
            if (b == std::string::npos) continue;
            const auto e = line.find_last_not_of(" \t\r\n\v\f");
            const std::string t = line.substr(b, e - b + 1);
            if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), ::isdigit)) continue;
            ids.push_back(std::stol(t));
        }
        const std::string own = _own_exe_path();
        for (long id : ids) {
            if (id <= 0 || id == static_cast<long>(::getpid())) continue;
            const std::string proc = "/proc/" + std::to_string(id);
            char exe[4096];
            const ssize_t n = ::readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
            if (n <= 0) continue;
            std::string image(exe, static_cast<std::size_t>(n));
            const std::string deleted = " (deleted)";  // the program was replaced since the worker started
            if (image.size() > deleted.size() && image.compare(image.size() - deleted.size(), deleted.size(), deleted) == 0)
                image.resize(image.size() - deleted.size());
            if (own.empty() || image != own) continue;
            QFile cmdline(QString::fromStdString(proc + "/cmdline"));
            if (!cmdline.open(QIODevice::ReadOnly)) continue;
            const QList<QByteArray> args = cmdline.readAll().split('\0');
            if (!args.contains(QByteArray("--audio-worker"))) continue;
            if (::kill(static_cast<pid_t>(id), SIGKILL) == 0) {
                ++count;
                std::lock_guard<std::mutex> guard(g_worker_lock);
                g_unreaped.push_back(static_cast<pid_t>(id));
            }
        }
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "_kill_all_known_workers");
    }
    return count;
}

void SoundManager::shutdown_worker() {
    try {
        {
            std::lock_guard<std::mutex> guard(g_worker_lock);
            forget_worker_locked(0.0);
        }
        _kill_all_known_workers();
    } catch (...) {
        osbn::log_caught_once("[SoundManager] ", "shutdown_worker");
    }
}

void SoundManager::reload_worker(const std::string& reason) {
    try {
        std::string pid_text = "None";
        {
            std::lock_guard<std::mutex> guard(g_worker_lock);
            if (g_worker) {
                pid_text = std::to_string(g_worker->pid);
                forget_worker_locked(0.5);
            }
            g_last_spawn_attempt = 0.0;
        }
        {
            std::lock_guard<std::mutex> guard(g_loops_lock);
            g_loops.clear();
        }
        const int count = _kill_all_known_workers();
        mlog("reload_worker[" + (reason.empty() ? std::string("unspecified") : reason) + "]: killed tracked pid " +
             pid_text + ", killed " + std::to_string(count) + " orphan(s) from pidfile, cooldown cleared");
    } catch (const std::exception& e) {
        mlog(std::string("reload_worker FAILED: ") + e.what());
    } catch (...) {
        mlog("reload_worker FAILED: unknown error");
    }
}

int SoundManager::end_orphaned_workers() {
    const int count = _kill_all_known_workers();
    if (count > 0) mlog("ended " + std::to_string(count) + " audio worker(s) left by an earlier run");
    return count;
}

long long SoundManager::_worker_generation() { return g_generation.load(); }

long SoundManager::_worker_pid() {
    std::lock_guard<std::mutex> guard(g_worker_lock);
    return (g_worker && alive_locked()) ? static_cast<long>(g_worker->pid) : -1L;
}

void SoundManager::_set_worker_executable(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_worker_lock);
    g_exe_override = path;
}

void SoundManager::_set_command_tap(std::function<void(const std::string&)> tap) {
    std::lock_guard<std::mutex> guard(g_worker_lock);
    g_tap = std::move(tap);
}

void SoundManager::_set_probe_timing(double interval_s, double limit_s) {
    g_probe_interval = interval_s;
    g_answer_limit = limit_s;
}

void SoundManager::_reset_state_for_tests() {
    shutdown_worker();
    _set_probe_timing(PROBE_INTERVAL_S, ANSWER_LIMIT_S);
    {
        std::lock_guard<std::mutex> guard(g_worker_lock);
        g_last_spawn_attempt = 0.0;
    }
    {
        std::lock_guard<std::mutex> guard(g_loops_lock);
        g_loops.clear();
    }
    {
        std::lock_guard<std::mutex> guard(g_master_lock);
        g_master_volume = 1.0;
    }
    std::lock_guard<std::mutex> guard(g_extract_lock);
    g_gear_cache.clear();
    g_play_cache.clear();
    g_gear_dir.reset();
    g_play_dir.reset();
}

}  // namespace osbn
