#include "overlay/frame_pacing.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "base/log_once.h"

namespace osbn {

double monotonic_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
std::string one_decimal(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
}  // namespace

FramePacer::FramePacer(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
    if (!hooks_.clock) hooks_.clock = monotonic_seconds;
    next_frame_time_ = hooks_.clock();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &FramePacer::tick);
}

void FramePacer::start() { timer_.start(0); }

double FramePacer::num(const std::string& key, double def) const {
    return hooks_.read_number ? hooks_.read_number(key, def) : def;
}

void FramePacer::write(const std::string& key, double v) const {
    if (hooks_.write_number) hooks_.write_number(key, v);
}

void FramePacer::rearm(int ms) {
    last_delay_ms_ = ms;
    if (hooks_.rearm)
        hooks_.rearm(ms);
    else
        timer_.start(ms);
}

void FramePacer::log_failure_once(const std::string& step, const std::string& what) {
    // One line per distinct failure: a tick that fails the same way 90 times a second must not
    // flood the log.
    if (logged_failures_.insert(step + "\n" + what).second)
        log("[Overlay] Frame tick " + step + " failed (non-fatal): " + what);
}

void FramePacer::tick() {
    std::optional<int> delay;
    try {
        // 1. Reward hand-off from the grant worker.
        if (plus_one_pending.exchange(false) && hooks_.spawn_plus_one) hooks_.spawn_plus_one();

        // 2. A requested master scale is applied by a fade transition, unless a swap holds it.
        if (!scale.swap_in_progress && !scale.post_swap_pending && scale.target_master_scale &&
            scale.current_master_scale && *scale.target_master_scale != *scale.current_master_scale &&
            !scale.suppress_scale_transition) {
            scale.current_master_scale = scale.target_master_scale;
            if (hooks_.scale_transition) hooks_.scale_transition();
        }

        // 3. Motion classification.
        const bool flying = num("wing_flap_active", 0.0) >= 0.5 || num("wing_lift_frac", 0.0) >= 0.15;
        const bool landed = num("summon_landed", 0.0) >= 0.5;
        const auto [wx, wy] = hooks_.window_pos ? hooks_.window_pos() : std::pair<int, int>{0, 0};
        const int step = std::abs(wx - fps_px_.value_or(wx)) + std::abs(wy - fps_py_.value_or(wy));
        fps_px_ = wx;
        fps_py_ = wy;
        if (step >= 1 || std::fabs(num("body_turn_rate", 0.0)) > 0.05)
            idle_frames_ = 0;
        else
            idle_frames_ = idle_frames_.value_or(999) + 1;

        // 4. Target rate.
        const double target = (flying || landed) ? 120.0 : (*idle_frames_ < 36 ? 90.0 : 60.0);
        if (target != target_fps_) {
            target_fps_ = target;
            frame_period_ = 1.0 / target_fps_;
        }

        // 5. Timestamp and wake detection.
        const double now = hooks_.clock();
        const double gap = now - last_frame_real_time_.value_or(now);
        if (gap > 15.0 && now - last_audio_reload_time_.value_or(0.0) > 10.0) {
            log("[Overlay] Detected wake from suspension (" + one_decimal(gap) + "s gap) — reloading audio worker");
            display_is_off = false;
            last_audio_reload_time_ = now;
            try {
                if (hooks_.reload_worker) hooks_.reload_worker("wake-detect gap=" + one_decimal(gap) + "s");
                if (hooks_.reload_audible_worker) hooks_.reload_audible_worker("wake-detect");
            } catch (const std::exception& e) {
                log(std::string("[Overlay] Audio reload on wake-detect failed (non-fatal): ") + e.what());
            }
        }
        last_frame_real_time_ = now;

        // 6. Deadline on a fixed grid; a tick more than two periods late resynchronises.
        if (now > next_frame_time_ + 2.0 * frame_period_) next_frame_time_ = now;
        next_frame_time_ += frame_period_;
        const double ms = (next_frame_time_ - now) * 1000.0;
        delay = std::max(0, static_cast<int>(std::trunc(ms)));

        const double ease_dt = (gap > 0.0 && gap < 0.05) ? gap : 1.0 / std::max(1.0, target_fps_);

        // 7. Nectar render easing (inside the existing window, never a resize per frame).
        if (scale.post_expand_active || num("summon_active", 0.0) > 0.5) {
            const double t = scale.nectar_scale_mul;
            double r = scale.nectar_scale_render.value_or(t);
            r = r + (t - r) * std::min(1.0, ease_dt / 0.02);
            if (std::fabs(t - r) < 0.0001) r = t;
            scale.nectar_scale_render = r;
            if (std::fabs(r - scale.nectar_render_applied.value_or(-999.0)) > 0.0001) {
                scale.nectar_render_applied = r;
                try {
                    if (hooks_.apply_current_scale_skip_canvas) hooks_.apply_current_scale_skip_canvas();
                } catch (...) {
                    osbn::log_caught_once("[Overlay] ", "Frame tick apply scale");
                }
            }
        } else {
            scale.nectar_scale_render = scale.nectar_scale_mul;
        }

        // 8. Descent glide: the window centre follows the eased point plus the sway.
        if (desc_move_active && desc_move_target) {
            const auto [tx, ty] = *desc_move_target;
            auto p = desc_move_disp.value_or(*desc_move_target);
            const double e = std::min(1.0, ease_dt / 0.012);
            p.first += (tx - p.first) * e;
            p.second += (ty - p.second) * e;
            desc_move_disp = p;
            try {
                const auto [w, h] = hooks_.window_size ? hooks_.window_size() : std::pair<int, int>{0, 0};
                const int nx = int(std::trunc(p.first - w * 0.5)) + int(std::trunc(desc_move_sway.first));
                const int ny = int(std::trunc(p.second - h * 0.5)) + int(std::trunc(desc_move_sway.second));
                if (hooks_.move_window) hooks_.move_window(nx, ny);
            } catch (...) {
                osbn::log_caught_once("[Overlay] ", "Frame tick move window");
            }
        } else if (!desc_move_active) {
            desc_move_disp.reset();
        }

        // 9. Positions for the layers (each pair guarded on its own).
        try {
            if (hooks_.window_pos) {
                const auto [x, y] = hooks_.window_pos();
                write("win_x", double(x));
                write("win_y", double(y));
            }
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "Frame tick window position");
        }
        try {
            if (hooks_.cursor_pos) {
                const auto [cx, cy] = hooks_.cursor_pos();
                write("cursor_x", cx);
                write("cursor_y", cy);
            }
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "Frame tick cursor position");
        }

        // 10, 11. Sound hooks.
        try {
            if (hooks_.gaze_play_tick) hooks_.gaze_play_tick(num("cursor_x", 0.0), num("cursor_y", 0.0));
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "Frame tick gaze sound");
        }
        try {
            if (hooks_.update_background) hooks_.update_background();
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "Frame tick background sound");
        }

        // 12. Repaint.
        if (hooks_.repaint) hooks_.repaint();
    } catch (const std::exception& e) {
        log_failure_once("step", e.what());
    } catch (...) {
        log_failure_once("step", "unknown error");
    }

    // 13. Re-arm whatever happened above: a failed tick keeps the grid's delay (or one period)
    // instead of leaving the repeating timer spinning at 0 ms.
    if (!efficient_paused) {
        const int ms = delay.value_or(std::max(1, static_cast<int>(frame_period_ * 1000.0)));
        try {
            rearm(ms);
        } catch (const std::exception& e) {
            log_failure_once("re-arm", e.what());
        }
    }
}

}  // namespace osbn
