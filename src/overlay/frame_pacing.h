#pragma once
// The overlay's frame tick: adaptive frame rate (120 flying or landed, 90 moving, 60 after 36
// still ticks) on a drift-free deadline grid, wake detection with an audio reload, the bee's
// nectar shrink easing and descent glide, the window and cursor positions for the layers, and
// the repaint. The host owns one FramePacer and hands it its services as hooks; the clock, the
// window and the cursor are hooks too, so the whole state machine runs without real time.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace osbn {

// Seconds of the process's monotonic high-resolution clock.
double monotonic_seconds();

// What the master scale reads of the host besides the configuration (owned here because the
// tick drives them; the summon machine and the definition loader write them).
struct ScaleState {
    std::optional<double> current_master_scale;  // _current_master_scale
    std::optional<double> target_master_scale;   // _target_master_scale
    double nectar_scale_mul = 1.0;               // _nectar_scale_mul
    std::optional<double> nectar_scale_render;   // _nectar_scale_render
    std::optional<double> nectar_render_applied; // _nectar_render_applied
    bool post_expand_active = false;             // _post_expand_active
    bool swap_in_progress = false;               // _swap_in_progress
    bool post_swap_pending = false;              // _post_swap_pending
    bool suppress_scale_transition = false;      // _suppress_scale_transition
};

class FramePacer : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<double()> clock = monotonic_seconds;
        // Animation state: numeric read with default, numeric write.
        std::function<double(const std::string&, double)> read_number;
        std::function<bool(const std::string&)> has_key;
        std::function<void(const std::string&, double)> write_number;
        // Window and cursor, desktop pixels.
        std::function<std::pair<int, int>()> window_pos;
        std::function<std::pair<int, int>()> window_size;
        std::function<void(int, int)> move_window;
        std::function<std::pair<double, double>()> cursor_pos;
        // Host services, each optional.
        std::function<void()> spawn_plus_one;
        std::function<void()> scale_transition;
        std::function<void(const std::string&)> reload_worker;          // SoundManager.reload_worker
        std::function<void(const std::string&)> reload_audible_worker;  // _reload_audible_audio_worker
        std::function<void()> apply_current_scale_skip_canvas;
        std::function<void(double, double)> gaze_play_tick;
        std::function<void()> update_background;
        std::function<void()> repaint;
        // Re-arms the frame timer; default: start the owned QTimer with the delay.
        std::function<void(int)> rearm;
    };

    explicit FramePacer(Hooks hooks, QObject* parent = nullptr);

    // Creates nothing new: starts the owned precise repeating timer with 0 ms.
    void start();
    QTimer& timer() { return timer_; }
    Hooks& hooks() { return hooks_; }

    // One tick (the timer's timeout runs it).
    void tick();

    // Efficient-mode pause/resume and sleep recovery touch the grid through these.
    void reset_deadline() { next_frame_time_ = hooks_.clock(); }
    void reset_last_frame_time() { last_frame_real_time_ = hooks_.clock(); }

    // State (host fields of the tick).
    ScaleState scale;
    std::atomic<bool> plus_one_pending{false};
    bool display_is_off = false;
    bool efficient_paused = false;
    bool desc_move_active = false;
    std::optional<std::pair<double, double>> desc_move_target;
    std::pair<double, double> desc_move_sway{0.0, 0.0};
    std::optional<std::pair<double, double>> desc_move_disp;

    double target_fps() const { return target_fps_; }
    double frame_period() const { return frame_period_; }
    double next_frame_time() const { return next_frame_time_; }
    int idle_frames() const { return idle_frames_.value_or(999); }
    int last_delay_ms() const { return last_delay_ms_; }
    std::optional<double> last_frame_real_time() const { return last_frame_real_time_; }
    double last_audio_reload_time() const { return last_audio_reload_time_.value_or(0.0); }

private:
    double num(const std::string& key, double def) const;
    void write(const std::string& key, double v) const;
    void rearm(int ms);
    void log_failure_once(const std::string& step, const std::string& what);

    Hooks hooks_;
    QTimer timer_;
    double target_fps_ = 90.0;
    double frame_period_ = 1.0 / 90.0;
    double next_frame_time_ = 0.0;
    std::optional<double> last_frame_real_time_;
    std::optional<double> last_audio_reload_time_;
    std::optional<int> fps_px_, fps_py_;
    std::optional<int> idle_frames_;
    int last_delay_ms_ = 0;
    std::set<std::string> logged_failures_;
};

}  // namespace osbn
