#include "animations/body/body_motion.h"
#include "base/config_values.h"

#include <algorithm>
#include <cmath>


namespace osbn::body {

namespace {
constexpr double PI = 3.14159265358979323846;

double wrap01(double x) {
    double r = cfg::mod(x, 1.0);
    if (r >= 1.0) r = 0.0;  // a tiny negative x rounds up to 1.0
    return r;
}

double crop_num(const json& crop, const char* key, double def) {
    return cfg::plain_at(crop, key, def);
}
}  // namespace

BreathParams read_breath_params(const json& params) {
    BreathParams p;
    p.period_s = cfg::plain_at(params, "period_s", 4.2);
    p.organic_amp = cfg::plain_at(params, "organic_amp", 0.06);
    p.organic_smooth = cfg::plain_at(params, "organic_smooth", 0.009);
    p.period_var = cfg::plain_at(params, "period_var", 0.0);
    p.inhale_ratio = cfg::plain_at(params, "inhale_ratio", 0.0);
    return p;
}

double modulated_period(double P, double V, double t) {
    return P * (1.0 + std::sin(0.11 * t + 0.3) * V + std::sin(0.07 * t + 1.9) * (0.5 * V));
}

double breath_shape(double x, double ir) {
    double b;
    if (ir < 0.05) {
        b = 0.5 - 0.5 * std::cos(6.2831853 * x);
    } else {
        const double r = std::max(0.1, std::min(0.9, ir));
        const double theta = x < r ? PI * x / r : PI + PI * (x - r) / (1.0 - r);
        b = 0.5 - 0.5 * std::cos(theta);
    }
    return (b - 0.5) * 2.0;
}

double organic_target(double t, double oa) {
    return std::sin(0.23 * t + 1.2) * oa + std::sin(0.17 * t + 0.4) * (0.58 * oa) +
           std::sin(0.31 * t + 2.1) * (0.25 * oa);
}

double breath_update(BreathClock& c, const BreathParams& p, double t, bool advance) {
    const double pm = modulated_period(p.period_s, p.period_var, t);
    if (advance) {
        if (!c.started) {
            c.started = true;
            c.phase = 0.0;
            c.last_t = t;
        }
        const double dt = std::min(t - c.last_t, 0.1);
        c.last_t = t;
        c.phase = wrap01(c.phase + dt / std::max(pm, 0.001));
    }
    const double s = breath_shape(c.phase, p.inhale_ratio);
    if (advance) c.organic += (organic_target(t, p.organic_amp) - c.organic) * p.organic_smooth;
    return s * (1.0 + c.organic);
}

std::optional<double> idle_rot_rad(double t, double deg, double period_s, double k, double ms) {
    if (std::fabs(deg) <= 0.001) return std::nullopt;
    const double tp = std::max(1.0, period_s);
    const double d = deg * ms;
    const double tau = t / tp * 2.0 * PI;
    const double m = 0.7 * std::sin(tau) + 0.3 * std::sin(1.37 * tau + 1.1);
    return m * d * (PI / 180.0) * k;
}

bool WalkHistory::has_sample_for(double t) const { return std::fabs(t - last_sample_t_) < 1e-06; }

double WalkHistory::lookup(double target) const {
    for (auto it = hist_.rbegin(); it != hist_.rend(); ++it)
        if (it->first <= target) return it->second;
    return 0.0;
}

WalkHistory::Result WalkHistory::sample(double t, double L, double Ly, const WalkInputs& in) {
    const double current = in.step * in.active;
    hist_.emplace_back(t, current);
    const double cutoff = t - std::max(std::max(L, Ly) * 2.0, 1.0);
    while (!hist_.empty() && hist_.front().first < cutoff) hist_.pop_front();
    Result r;
    r.lagged = L <= 0.001 ? current : lookup(t - L);
    if (Ly <= 0.001)
        r.lagged_yaw = current;
    else if (std::fabs(Ly - L) < 0.001)
        r.lagged_yaw = r.lagged;
    else
        r.lagged_yaw = lookup(t - Ly);
    const double g = in.env ? *in.env : in.active;
    r.lagged *= g;
    r.lagged_yaw *= g;
    last_sample_t_ = t;
    cached_ = r.lagged;
    return r;
}

Box display_box(const json& cfg, double vw, double vh) {
    const json& d = cfg::sub(cfg, "display");
    Box b;
    b.w = cfg::plain_at(d, "width", 500.0);
    b.h = cfg::plain_at(d, "height", 1400.0);
    b.fx = (vw - b.w) / 2.0 + cfg::plain_at(d, "offset_x", 0.0);
    b.fy = vh - b.h + cfg::plain_at(d, "offset_y", 0.0);
    return b;
}

Crop read_crop(const json& crop) {
    Crop c;
    if (!crop.is_object() || crop.empty()) return c;
    c.present = true;
    auto num = [&](const char* key, double def) { return Num::of([&] { return crop_num(crop, key, def); }); };
    c.canvas_w = num("canvas_w", 2730.0);
    c.canvas_h = num("canvas_h", 4096.0);
    auto part = [&](const char* key) { return crop.contains(key) ? std::optional<Num>(num(key, 0.0)) : std::nullopt; };
    c.x = part("x");
    c.y = part("y");
    c.w = part("w");
    c.h = part("h");
    return c;
}

Box crop_box(const Box& disp, const Crop& crop, bool centre) {
    if (!crop.present) return disp;
    const double cw = crop.canvas_w();
    const double ch = crop.canvas_h();
    // A canvas of no size cannot place anything: keep the whole box rather than divide by zero.
    if (!(cw > 0.0) || !(ch > 0.0)) return disp;
    const double cx = crop.x ? (*crop.x)() : (centre ? cw / 2.0 : 0.0);
    const double cy = crop.y ? (*crop.y)() : (centre ? ch / 2.0 : 0.0);
    const double w = crop.w ? (*crop.w)() : cw;
    const double h = crop.h ? (*crop.h)() : ch;
    Box b = disp;
    if (w != cw || h != ch) {
        b.fx += (cx - w / 2.0) / cw * disp.w;
        b.fy += (cy - h / 2.0) / ch * disp.h;
    }
    b.w = disp.w * w / cw;
    b.h = disp.h * h / ch;
    return b;
}

Box crop_box(const Box& disp, const json& crop, bool centre) { return crop_box(disp, read_crop(crop), centre); }

Pitch read_pitch(const json& hp) {
    return {Num::of([&] { return cfg::param_at(hp, "pitch_amount", 0.0); }),
            Num::of([&] { return cfg::param_at(hp, "pitch_down_amount", 0.0); }),
            Num::of([&] { return cfg::param_at(hp, "pitch_up_amount", 1.0); })};
}

void apply_pitch(Box& b, double bp, const Pitch& pitch) {
    const double pa = pitch.amount();
    if (pa == 0.0 || bp == 0.0) return;
    const double q = bp > 0.0 ? pitch.down_amount() : pitch.up_amount();
    const double c = 1.0 - bp * 0.05 * pa * q;
    const double h2 = b.h * c;
    b.fy += (b.h - h2) * 0.5;
    b.h = h2;
}

void apply_pitch(Box& b, double bp, const json& head_params) { apply_pitch(b, bp, read_pitch(head_params)); }

}  // namespace osbn::body
