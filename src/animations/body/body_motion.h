#pragma once
// The body's motion arithmetic, free of GL and of the animation-state container: the breath
// clock, the lagged walk signal, the idle rock and the body box. The body renderer feeds these
// from its configuration and the shared animation state and publishes the results; the feet and
// the shadows reuse the same numbers, so they live in one place.
#include <deque>
#include <optional>
#include <utility>

#include "base/config_values.h"
#include "base/json_io.h"

namespace osbn::body {

// ---- Breath clock ------------------------------------------------------------------------------

struct BreathParams {
    double period_s = 4.2;
    double organic_amp = 0.06;
    double organic_smooth = 0.009;
    double period_var = 0.0;
    double inhale_ratio = 0.0;  // breath shape (the live snapshot uses 0.35 when missing)
};
// From the `params` map of the breathing effect (numbers or blocks; `inhale_ratio` a number).
BreathParams read_breath_params(const json& params);

struct BreathClock {
    bool started = false;  // phase and last_t exist
    double phase = 0.0;    // [0, 1)
    double last_t = 0.0;
    double organic = 0.0;  // slow follower of the organic target
    std::optional<double> pre_draw_t;
};

// Period with its slow variation: P * (1 + sin(0.11t+0.3) V + sin(0.07t+1.9) V/2).
double modulated_period(double period_s, double period_var, double t);
// Signed breath shape in [-1, 1] at `phase`: symmetric raised cosine below an inhale ratio of
// 0.05, otherwise a rise over the (clamped 0.1..0.9) ratio and a fall over the rest.
double breath_shape(double phase, double inhale_ratio);
// Organic amplitude target at time t.
double organic_target(double t, double organic_amp);
// One breath update. With `advance` the phase steps by min(t - last, 0.1) / max(Pm, 0.001) and
// the organic follower takes one step; without it the current state is only read. Returns the
// breath value s * (1 + organic).
double breath_update(BreathClock& clock, const BreathParams& p, double t, bool advance);

// ---- Idle rock ---------------------------------------------------------------------------------

// Idle rock angle in radians; absent when |deg| <= 0.001 (nothing is published then).
std::optional<double> idle_rot_rad(double t, double deg, double period_s, double strength,
                                   double master_scale);

// ---- Walk signal -------------------------------------------------------------------------------

struct WalkInputs {
    double step = 0.0;           // walk_step_signal
    double active = 0.0;         // walk_active
    std::optional<double> env;   // walk_env (the gate; walk_active when absent)
};

// One history of the raw walk step, looked back at twice (body shift and yaw).
class WalkHistory {
public:
    struct Result {
        double lagged = 0.0;
        double lagged_yaw = 0.0;
    };
    // True when `t` already has its sample: the cached value holds and nothing is read.
    bool has_sample_for(double t) const;
    double cached() const { return cached_; }
    // Takes the sample of frame time `t` (call only when !has_sample_for(t)).
    Result sample(double t, double lag_s, double yaw_lag_s, const WalkInputs& in);
    size_t size() const { return hist_.size(); }

private:
    double lookup(double target) const;
    std::deque<std::pair<double, double>> hist_;
    double last_sample_t_ = -1.0;
    double cached_ = 0.0;
};

// ---- Body box ----------------------------------------------------------------------------------

// A number setting read once per configuration revision (or the error its read raised).
using Num = cfg::Setting<double>;

struct Box {
    double fx = 0.0, fy = 0.0, w = 0.0, h = 0.0;
};

// The character's display box: centred horizontally, bottom on the viewport's bottom, shifted by
// the offsets (`display` of the configuration, already master-scaled).
Box display_box(const json& cfg, double viewport_w, double viewport_h);
// A crop map read once: its canvas size and the parts it sets (plain numbers).
struct Crop {
    bool present = false;  // a non-empty map
    Num canvas_w, canvas_h;
    std::optional<Num> x, y, w, h;  // absent: the default, which depends on the canvas
};
Crop read_crop(const json& crop);
// A crop's share of `disp`. `x_default_centre` picks the defaults of x/y: the canvas centre (feet)
// or 0 (body). An empty crop, or one with a canvas size of 0 or less, leaves the box whole.
Box crop_box(const Box& disp, const Crop& crop, bool x_default_centre);
Box crop_box(const Box& disp, const json& crop, bool x_default_centre);

// The head params the bee's pitch squash reads (value rule).
struct Pitch {
    Num amount, down_amount, up_amount;
};
Pitch read_pitch(const json& head_params);
// The bee's pitch squash about the box's vertical centre (head params pitch_amount,
// pitch_up_amount, pitch_down_amount).
void apply_pitch(Box& b, double body_pitch, const Pitch& pitch);
void apply_pitch(Box& b, double body_pitch, const json& head_params);

}  // namespace osbn::body
