#pragma once
// The overlay's own sounds: the active character's sound files (found in the plain tree or
// copied out of the packs), the per-frame cues (the bee's walking, wing-rubbing and hovering
// loops, the background ambience, the first-bloom one-shot, the master volume), the gaze voice
// lines a cursor wave before the eyes sets off, and the nomvek background loop.
//
// The overlay host owns one OverlaySound and calls sound_step() from its frame render and
// frame_tick() from its frame tick; everything runs on the GUI thread.
#include <QRect>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json_io.h"

namespace osbn {

// What the sounds read of the overlay host.
class OverlaySoundHost {
public:
    virtual ~OverlaySoundHost() = default;
    virtual std::string char_id() const = 0;      // the active character's id; "" when unset
    virtual const json& hunter_cfg() const = 0;   // the live merged configuration
    virtual const json& user_data() const = 0;    // the user settings of the last definition load
    // A value of the shared animation state as a number; empty when missing or not a number.
    virtual std::optional<double> anim_number(const std::string& key) const = 0;
    virtual bool display_is_off() const = 0;
    virtual bool click_through_mode() const = 0;
    // The overlay window's position and size in global screen pixels; empty when unreadable.
    virtual std::optional<QRect> window_geometry() const = 0;
};

class OverlaySound {
public:
    explicit OverlaySound(OverlaySoundHost& host);

    // ---- the frame's sound step and the tick's sounds ----
    // Character-switch check, then (unless the display is off) the six updaters, each under its
    // own guard whose first failure is logged once. Returns false when the display is off (the
    // frame ends there).
    bool sound_step();
    // Gaze detector and nomvek background loop, each guarded; neither runs while the display is off.
    void frame_tick(double cursor_x, double cursor_y);

    // ---- character sound files ----
    std::optional<std::string> _resolve_sound_path(const std::string& filename);
    std::optional<std::string> _resolve_walking_sound_path();

    // ---- cues ----
    double _read_ambience_param(const std::string& param_key, double def) const;
    void _audio_check_char_switch();
    void _update_master_volume();
    void _update_background_sound();
    void _update_walk_sound();
    void _update_wing_rubbing_sound();
    void _update_hovering_sound();
    void _update_first_bloom_sound();

    // ---- gaze voice lines ----
    std::vector<std::string> _gaze_files() const;
    void _gaze_play_tick(double cx, double cy);
    void _play_random_gaze_line();
    double _gaze_clip_duration(const std::string& path);
    void _update_nomvek_background();

    static constexpr double SWING_MIN = 18.0;
    static constexpr int SWINGS = 2;
    static constexpr double COOLDOWN_S = 6.0;
    static constexpr double IDLE_RESET = 2.0;

    // Replaceable in tests: the monotonic clock (seconds) and the random pick of an index below n.
    std::function<double()> clock;
    std::function<std::size_t(std::size_t)> pick_index;

    // ---- state (fields of the host in the original design) ----
    std::optional<std::string> _sound_temp_dir;
    std::map<std::string, std::string> _extracted_sounds;
    std::set<std::string> _extract_failure_logged;  // files whose extraction failure was logged

    std::optional<std::string> _audio_last_char_id;
    bool _walk_loop_warm = false;
    double _bloom_last_petals = 0.0;
    std::optional<double> _last_master_vol;
    bool _master_vol_err_logged = false, _bg_sound_err_logged = false, _walk_sound_err_logged = false,
         _wing_rub_sound_err_logged = false, _hover_sound_err_logged = false, _bloom_sound_err_logged = false;

    int _gaze_dir = 0;
    int _gaze_swings = 0;
    std::optional<double> _gaze_seed_x;
    std::optional<double> _gaze_extreme_x;
    std::optional<double> _gaze_move_t;
    double _gaze_cd_until = 0.0;
    double _gaze_last_play_t = 0.0;
    std::optional<std::string> _gaze_last_file;
    std::map<std::string, double> _gaze_dur_cache;

private:
    OverlaySoundHost& _host;
    std::string _sound_char_id() const;
    double _anim(const std::string& key) const;
};

}  // namespace osbn
