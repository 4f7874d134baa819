#pragma once
// SoundManager: the one sound interface of the main process. It never plays a sound itself:
// it turns a sound reference (a gear sound's file name, or a path that may lie inside the asset
// packs) into a file on disk, writes one command line to the audio worker process and returns
// at once. Loops are kept alive with as few commands as possible; the worker is started by the
// first command, replaced after it ends (at most once a second) or stops answering its liveness
// probe, and killed at quit and reload.
//
// Every operation catches its own failures and returns a neutral result: audio never fails its
// caller. All operations may be called from any thread; the program calls them on the GUI thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace osbn {

class SoundManager {
public:
    SoundManager() = delete;

    // Default folder of loose gear sounds: <exe dir>/animations/interface/gear_sounds.
    static std::string GEAR_SOUNDS_DIR();

    // ---- one-shot sounds and master volume ----
    static void play(const std::string& filename, const std::string& sounds_dir = GEAR_SOUNDS_DIR(),
                     double volume = 1.0);
    static void play_path(const std::string& full_path, double volume = 1.0);
    static void play_path_cached(const std::string& full_path, double volume = 1.0);
    static void play_path_qmedia(const std::string& full_path, double volume = 1.0);
    static void play_path_mixer(const std::string& full_path, double volume = 1.0);
    static void play_path_pooled(const std::string& full_path, double volume = 1.0, int pool_size = 8);
    static bool sound_exists(const std::string& full_path);
    static void set_master_volume(double v);
    static void set_master_volume(const std::string& v);  // a number written as text
    static double get_master_volume();

    // ---- loops ----
    static void start_loop(const std::string& key, const std::string& full_path, double volume = 1.0);
    // Forgets the loop; the worker is told only when the manager holds the loop, so owners may
    // call this on every frame for a loop that is off at no cost.
    static void stop_loop(const std::string& key);
    static void set_loop_volume(const std::string& key, double volume);
    static bool is_loop_active(const std::string& key);
    static void start_rate_loop(const std::string& key, const std::string& full_path, double volume = 1.0,
                                double rate = 1.0);
    static void stop_rate_loop(const std::string& key);
    static void set_rate_loop_volume(const std::string& key, double volume);
    static void set_rate_loop_rate(const std::string& key, double rate);
    static void stop_all_audio();
    static std::vector<std::string> list_active_loop_keys();

    // ---- worker control ----
    static void shutdown_worker();
    static void reload_worker(const std::string& reason = "");
    // Ends the registered workers of this program that an earlier run left behind (a run that
    // was killed); called at start, once this process is the only instance. Returns how many.
    static int end_orphaned_workers();

    // ---- internals (used by the loop code and by tests) ----
    static std::optional<std::string> _resolve_gear_sound(const std::string& filename, const std::string& sounds_dir);
    static std::optional<std::string> _resolve_playable(const std::string& path);
    static bool _sound_exists(const std::string& path);
    static int _kill_all_known_workers();
    static std::string _own_exe_path();
    static long long _worker_generation();
    static long _worker_pid();  // -1 when no worker is tracked
    static bool _ensure_worker();

    // Test hooks: the executable started as the worker (empty: this program), an observer of
    // every command line written to a worker, and a reset of the process-wide sound state.
    static void _set_worker_executable(const std::string& path);
    static void _set_command_tap(std::function<void(const std::string&)> tap);
    // The liveness probe's spacing and the silence after which a worker is replaced (seconds).
    static void _set_probe_timing(double interval_s, double limit_s);
    static void _reset_state_for_tests();
};

// One command line as the worker reads it: {"op": ..., ...} with ", " and ": " separators and
// every non-ASCII character as a \u escape. Exposed for tests.
struct SoundCommand {
    struct Field {
        std::string name;
        bool is_text = true;
        std::string text;
        double number = 0.0;
    };
    std::vector<Field> fields;
    SoundCommand& text(const std::string& name, const std::string& value);
    SoundCommand& number(const std::string& name, double value);
    std::string line() const;  // without the line feed
};

// A float written as its shortest round-trip text with at least one decimal ("1.0", "0.52").
std::string sound_float_text(double v);

// Whether `name` can be used as one file name inside a folder: not empty, not "." or "..",
// no "/" or "\\", no NUL.
bool is_single_path_component(const std::string& name);

}  // namespace osbn
