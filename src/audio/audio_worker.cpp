#include "audio/audio_worker.h"

#include "base/json_io.h"
#include "base/config_values.h"
#include "audio/number_rules.h"
#include "audio/worker_files.h"
#include "platform/process_life.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace osbn::audio_worker {

namespace {

constexpr double INIT_RETRY_MAX_SECONDS = 30.0;
constexpr double INIT_RETRY_DELAY_S = 0.5;
constexpr std::size_t QUEUE_MAX_LEN = 4096;
constexpr int MIXER_FREQ = 48000;
constexpr int MIXER_BUFFER = 512;
constexpr int FADE_IN_MS = 30;
constexpr double HEALTH_CHECK_INTERVAL_S = 10.0;
constexpr int MIXING_CHANNELS = 32;
constexpr int SILENT_CHECKS_BEFORE_EXIT = 2;
constexpr double IDLE_PAUSE_S = 0.005;
constexpr double LIBRARY_FAILURE_PAUSE_S = 2.0;
constexpr long TALLY_PERIOD = 100;
// Sound files are read whole into memory before decoding; nothing the program plays comes near
// this, and a file that grows without end (or a device) can then never hold the worker.
constexpr long long MAX_SOUND_FILE_BYTES = 64LL * 1024 * 1024;
// The reader answers a probe only while the main thread has turned its loop within this time,
// so a main thread stuck in the sound library shows as a worker that stopped answering.
constexpr double MAIN_STALL_LIMIT_S = 10.0;
// After the end of its input the worker ends by itself; a main thread that is still busy this
// long after it is not waited for.
constexpr double EXIT_GRACE_S = 5.0;

void wlog(const std::string& message) { audio_files::append_log("pid", message); }

double monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

bool path_exists(const std::string& p) {
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

std::string base_name(const std::string& p) {
    const auto pos = p.find_last_of('/');
    return pos == std::string::npos ? p : p.substr(pos + 1);
}

// ---- state shared by the reader thread and the main thread ----------------------------------

std::atomic<bool> g_quit{false};
std::atomic<double> g_main_beat{0.0};  // monotonic time of the main thread's latest turn

void beat() { g_main_beat.store(monotonic()); }

struct CommandQueue {
    std::mutex lock;
    std::deque<std::string> lines;
    // The newest master_volume line that the drop-oldest rule pushed out. It is older than every
    // line still queued, so it is carried out before them; without it a flood of loop commands
    // while the mixer opens would leave sound playing at full volume.
    std::optional<std::string> dropped_master;

    static bool is_master_line(const std::string& line) {
        if (line.find("master_volume") == std::string::npos) return false;
        try {
            const json cmd = parse_json(line);
            return cmd.is_object() && cmd.contains("op") && cmd["op"] == "master_volume";
        } catch (...) {  // not JSON: not a master_volume line
            return false;
        }
    }

    void push(std::string line) {
        std::lock_guard<std::mutex> guard(lock);
        if (lines.size() >= QUEUE_MAX_LEN) {
            std::string oldest = std::move(lines.front());
            lines.pop_front();
            if (is_master_line(oldest)) dropped_master = std::move(oldest);
        }
        lines.push_back(std::move(line));
    }

    std::optional<std::string> pop() {
        std::lock_guard<std::mutex> guard(lock);
        if (dropped_master) {
            std::optional<std::string> out = std::move(dropped_master);
            dropped_master.reset();
            return out;
        }
        if (lines.empty()) return std::nullopt;
        std::string out = std::move(lines.front());
        lines.pop_front();
        return out;
    }

    std::size_t size() {
        std::lock_guard<std::mutex> guard(lock);
        return lines.size() + (dropped_master ? 1 : 0);
    }
};

CommandQueue& queue() {
    static CommandQueue* q = new CommandQueue;  // never destroyed: the reader may still hold it
    return *q;
}

// The parent's liveness probe: one line {"op": "ping"}, answered by the reader itself (it is never
// queued or counted) with "pong" on standard output.
bool is_probe(const std::string& line) {
    if (line.find("\"ping\"") == std::string::npos) return false;
    try {
        const json cmd = parse_json(line);
        return cmd.is_object() && cmd.contains("op") && cmd["op"] == "ping";
    } catch (...) {  // not JSON: not a probe
        return false;
    }
}

void answer_probe() {
    if (monotonic() - g_main_beat.load() > MAIN_STALL_LIMIT_S) return;  // the main thread is stuck
    // Never wait on a parent that does not read: write only when the pipe has room.
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return;
    (void)!::write(STDOUT_FILENO, "pong\n", 5);
}

void take_line(std::string line) {
    if (is_probe(line)) {
        answer_probe();
        return;
    }
    try {
        queue().push(std::move(line));
    } catch (...) {  // no memory for the line: it is dropped like one over the queue limit
    }
}

void stdin_reader() {
    std::string pending;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            if (g_quit.load()) return;
            take_line(pending.substr(start, nl - start + 1));
        }
        pending.erase(0, start);
    }
    if (!pending.empty() && !g_quit.load()) take_line(pending);
    wlog("stdin reader thread exiting (EOF or error) \xE2\x80\x94 signalling main quit");
    g_quit.store(true);
    // The main thread ends the process when it sees the flag; one stuck in the sound library
    // (a file that never ends loading, a driver that hangs) must not keep an orphan alive.
    const double deadline = monotonic() + EXIT_GRACE_S;
    while (monotonic() < deadline) sleep_s(0.01);
    wlog("main thread still busy after the end of input \xE2\x80\x94 exiting now");
    ::_exit(EXIT_CLEAN);
}

// ---- main thread --------------------------------------------------------------------------

struct LoopEntry {
    int channel = -1;
    std::string path;
    double vol = 1.0;
};

struct Worker {
    std::unordered_map<std::string, Mix_Chunk*> sounds;
    std::map<std::string, LoopEntry> loops;
    double master = 1.0;
    long processed = 0;
    double last_health_check = 0.0;
    int silent_count = 0;

    double scale(const json& volume) const {
        const auto v = cfg::number(volume);
        if (!v) return 0.0;
        return audio_num::clamp01(*v * master);
    }
    double scale(double volume) const { return audio_num::clamp01(volume * master); }

    static int mix_level(double level) { return static_cast<int>(level * MIX_MAX_VOLUME + 0.5); }

    // The whole file, when it is a regular file no larger than the cap. Opening never blocks
    // (a FIFO or a device is refused before anything is read from it), and the bytes checked are
    // the bytes decoded, whatever happens to the path meanwhile.
    static bool read_sound_file(const std::string& path, std::vector<char>& out, std::string& error) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0;
        if (!ok) error = std::strerror(errno);
        else if (!S_ISREG(st.st_mode)) ok = false, error = "not a regular file";
        else if (st.st_size > MAX_SOUND_FILE_BYTES) ok = false, error = "larger than " + std::to_string(MAX_SOUND_FILE_BYTES) + " bytes";
        if (ok) {
            out.assign(static_cast<std::size_t>(st.st_size) + 1, 0);
            std::size_t have = 0;
            for (;;) {
                if (have == out.size()) {
                    if (out.size() > static_cast<std::size_t>(MAX_SOUND_FILE_BYTES)) {
                        ok = false;
                        error = "larger than " + std::to_string(MAX_SOUND_FILE_BYTES) + " bytes";
                        break;
                    }
                    out.resize(std::min<std::size_t>(out.size() * 2, MAX_SOUND_FILE_BYTES + 1));
                }
                const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    ok = false;
                    error = std::strerror(errno);
                    break;
                }
                if (n == 0) break;
                have += static_cast<std::size_t>(n);
            }
            out.resize(have);
        }
        ::close(fd);
        return ok;
    }

    Mix_Chunk* get_sound(const std::string& path) {
        if (auto it = sounds.find(path); it != sounds.end()) return it->second;
        std::vector<char> bytes;
        std::string error;
        Mix_Chunk* chunk = nullptr;
        if (read_sound_file(path, bytes, error)) {
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            if (!chunk) error = Mix_GetError();
        }
        if (!chunk) {
            wlog("Sound() load failed for " + path + ": " + error);
            return nullptr;
        }
        sounds.emplace(path, chunk);
        return chunk;
    }

    void reapply_loop_volumes() {
        for (auto& [key, entry] : loops) {
            (void)key;
            auto it = sounds.find(entry.path);
            if (it == sounds.end()) continue;
            Mix_VolumeChunk(it->second, mix_level(scale(entry.vol)));
        }
    }

    static std::string text_member(const json& cmd, const char* name) {
        if (!cmd.contains(name)) return {};
        const json& v = cmd[name];
        if (v.is_null()) return {};
        if (!v.is_string()) throw std::runtime_error(std::string("member '") + name + "' is not a string");
        return v.get<std::string>();
    }

    static std::string key_member(const json& cmd) {
        if (!cmd.contains("key")) return {};
        const json& v = cmd["key"];
        if (v.is_string()) return v.get<std::string>();
        if (v.is_null() || v == false || v == 0) return {};
        return v.dump();
    }

    static json volume_member(const json& cmd) { return cmd.contains("volume") ? cmd["volume"] : json(1.0); }

    void op_play(const json& cmd) {
        const std::string path = text_member(cmd, "path");
        if (!path_exists(path)) return;
        Mix_Chunk* chunk = get_sound(path);
        if (!chunk) return;
        Mix_VolumeChunk(chunk, mix_level(scale(volume_member(cmd))));
        if (Mix_FadeInChannel(-1, chunk, 0, FADE_IN_MS) < 0) {
            // No free channel is not a failure worth a line; anything else is.
            const std::string err = Mix_GetError();
            if (err.find("No free channels") == std::string::npos) wlog("snd.play() failed: " + err);
        }
    }

    void op_loop_start(const json& cmd) {
        const std::string key = key_member(cmd);
        const std::string path = text_member(cmd, "path");
        if (key.empty() || !path_exists(path)) return;
        const json volume = volume_member(cmd);
        auto it = loops.find(key);
        if (it != loops.end() && it->second.path == path) {
            LoopEntry& entry = it->second;
            if (auto v = cfg::number(volume)) {
                entry.vol = *v;
                if (auto c = sounds.find(path); c != sounds.end()) Mix_VolumeChunk(c->second, mix_level(scale(*v)));
            }
            if (entry.channel < 0 || !Mix_Playing(entry.channel)) {
                if (auto c = sounds.find(path); c != sounds.end()) {
                    const int ch = Mix_FadeInChannel(-1, c->second, -1, FADE_IN_MS);
                    if (ch >= 0) entry.channel = ch;
                }
            }
            return;
        }
        if (it != loops.end() && it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
        Mix_Chunk* chunk = get_sound(path);
        if (!chunk) return;
        try {
            const auto v = cfg::number(volume);
            if (!v) throw std::runtime_error("volume is not a number");
            Mix_VolumeChunk(chunk, mix_level(scale(*v)));
            const int ch = Mix_FadeInChannel(-1, chunk, -1, FADE_IN_MS);
            if (ch < 0) return;
            loops[key] = LoopEntry{ch, path, *v};
            wlog("started loop '" + key + "' from " + base_name(path));
        } catch (const std::exception& e) {
            wlog("loop start failed for '" + key + "': " + e.what());
        }
    }

    void op_loop_stop(const json& cmd) {
        const std::string key = key_member(cmd);
        auto it = loops.find(key);
        if (key.empty() || it == loops.end()) return;
        if (it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
        loops.erase(it);
    }

    void op_loop_volume(const json& cmd) {
        const std::string key = key_member(cmd);
        auto it = loops.find(key);
        if (key.empty() || it == loops.end()) return;
        const auto v = cfg::number(volume_member(cmd));
        if (!v) return;
        it->second.vol = *v;
        if (auto c = sounds.find(it->second.path); c != sounds.end()) Mix_VolumeChunk(c->second, mix_level(scale(*v)));
    }

    void op_stop_all() {
        Mix_HaltChannel(-1);
        loops.clear();
        wlog("stop_all \xE2\x80\x94 cleared all loops");
    }

    void op_master_volume(const json& cmd) {
        if (!cmd.contains("volume")) {
            master = 1.0;
        } else {
            const auto v = cfg::number(cmd["volume"]);
            if (!v) return;
            master = audio_num::clamp01(*v);
        }
        reapply_loop_volumes();
    }

    // Returns false when the dispatch loop is to end.
    bool dispatch(const std::string& raw) {
        std::size_t b = 0, e = raw.size();
        while (b < e && std::isspace(static_cast<unsigned char>(raw[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(raw[e - 1]))) --e;
        if (b == e) return true;
        json cmd;
        try {
            cmd = parse_json(std::string_view(raw).substr(b, e - b));
        } catch (...) {  // a line that is not JSON is no command: skipped
            return true;
        }
        if (!cmd.is_object() || !cmd.contains("op")) return true;
        const json& opv = cmd["op"];
        const bool op_false = opv.is_null() || (opv.is_boolean() && !opv.get<bool>()) ||
                              (opv.is_number() && opv.get<double>() == 0.0) || (opv.is_string() && opv.get_ref<const std::string&>().empty()) ||
                              (opv.is_array() && opv.empty()) || (opv.is_object() && opv.empty());
        if (op_false) return true;
        ++processed;
        if (processed % TALLY_PERIOD == 0) {
            wlog("processed " + std::to_string(processed) + " commands (queue=" + std::to_string(queue().size()) +
                 " active_loops=" + std::to_string(loops.size()) + ")");
        }
        try {
            const std::string op = opv.is_string() ? opv.get<std::string>() : std::string();
            if (op == "play") {
                op_play(cmd);
            } else if (op == "loop_start") {
                op_loop_start(cmd);
            } else if (op == "loop_stop") {
                op_loop_stop(cmd);
            } else if (op == "loop_volume") {
                op_loop_volume(cmd);
            } else if (op == "stop_all") {
                op_stop_all();
            } else if (op == "master_volume") {
                op_master_volume(cmd);
            } else if (op == "quit") {
                wlog("received quit command");
                g_quit.store(true);
                return false;
            }
        } catch (const std::exception& ex) {
            wlog(std::string("command dispatch crashed: ") + ex.what());
        }
        return true;
    }

    // Returns false when the worker must end (dead or silent mixer).
    bool health_check() {
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) == 0) {
            wlog("HEALTH: Mix_QuerySpec() returned None \xE2\x80\x94 mixer is dead, exiting for respawn");
            return false;
        }
        if (!loops.empty()) {
            if (Mix_Playing(-1) == 0) {
                ++silent_count;
                wlog("HEALTH: have " + std::to_string(loops.size()) + " loops but Mix_Playing()=0 (silent check #" +
                     std::to_string(silent_count) + ")");
                if (silent_count >= SILENT_CHECKS_BEFORE_EXIT) {
                    wlog("HEALTH: confirmed silent \xE2\x80\x94 exiting for respawn");
                    return false;
                }
            } else {
                silent_count = 0;
            }
        }
        return true;
    }

    // Runs until the quit flag, a quit command or a failed health check; returns the exit status.
    int run() {
        wlog("entering main dispatch loop");
        last_health_check = monotonic();
        for (;;) {
            beat();
            if (g_quit.load()) return EXIT_CLEAN;
            const double now = monotonic();
            if (now - last_health_check > HEALTH_CHECK_INTERVAL_S) {
                last_health_check = now;
                if (!health_check()) return EXIT_NO_AUDIO;
            }
            std::optional<std::string> line = queue().pop();
            if (!line) {
                sleep_s(IDLE_PAUSE_S);
                continue;
            }
            if (!dispatch(*line)) return EXIT_CLEAN;
        }
    }
};

void close_mixer() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool init_mixer() {
    const double deadline = monotonic() + INIT_RETRY_MAX_SECONDS;
    int attempt = 0;
    while (monotonic() < deadline) {
        beat();
        if (g_quit.load()) return false;
        ++attempt;
        const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                        Mix_OpenAudio(MIXER_FREQ, AUDIO_S16SYS, 2, MIXER_BUFFER) == 0;
        if (ok) {
            Mix_AllocateChannels(MIXING_CHANNELS);
            wlog("Mix_OpenAudio() succeeded on attempt " + std::to_string(attempt));
            return true;
        }
        if (attempt == 1 || attempt % 5 == 0)
            wlog("Mix_OpenAudio() failed (attempt " + std::to_string(attempt) + "): " + SDL_GetError());
        close_mixer();
        sleep_s(INIT_RETRY_DELAY_S);
    }
    wlog("Mix_OpenAudio() gave up after " + std::to_string(attempt) + " attempts (30.0s)");
    return false;
}

}  // namespace

bool is_worker_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--audio-worker") == 0) return true;
    }
    return false;
}

int _main() {
    // Killed with the program, even when the program was killed; the end of the input covers
    // a parent that went before this line ran.
    platform::die_with_parent();
    beat();
    wlog("worker process started");
    audio_files::register_pid(static_cast<long>(::getpid()));
    std::thread(stdin_reader).detach();

    SDL_SetMainReady();
    if (SDL_Init(0) != 0) {
        wlog(std::string("SDL2_mixer import failed: ") + SDL_GetError());
        sleep_s(LIBRARY_FAILURE_PAUSE_S);
        return EXIT_NO_AUDIO;
    }
    wlog("SDL2_mixer imported");
    if (!init_mixer()) return g_quit.load() ? EXIT_CLEAN : EXIT_NO_AUDIO;

    // Warm-up: a silent chunk makes the device start pulling buffers before the first real sound.
    static Uint8 silence[MIXER_BUFFER * 8] = {0};
    Mix_Chunk* warm = Mix_QuickLoad_RAW(silence, sizeof silence);
    if (!warm) {
        wlog(std::string("device warm-up skipped: ") + Mix_GetError());
    } else {
        Mix_VolumeChunk(warm, 0);
        if (Mix_PlayChannel(-1, warm, 0) < 0) wlog(std::string("device warm-up skipped: ") + Mix_GetError());
    }

    Worker worker;
    const int status = worker.run();
    close_mixer();
    wlog("worker exiting cleanly");
    return status;
}

void run_if_requested(int argc, char** argv) {
    if (!is_worker_command_line(argc, argv)) return;
    int status = EXIT_FATAL;
    try {
        status = _main();
    } catch (const std::exception& e) {
        std::printf("[AudioWorker] fatal: %s\n", e.what());
        status = EXIT_FATAL;
    } catch (...) {
        std::printf("[AudioWorker] fatal: unknown error\n");
        status = EXIT_FATAL;
    }
    std::fflush(stdout);
    ::_exit(status);
}

}  // namespace osbn::audio_worker
