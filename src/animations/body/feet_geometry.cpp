#include "animations/body/feet_geometry.h"
#include "base/config_values.h"


namespace osbn::body {

FeetSettings read_feet_settings(const json& cfg) {
    FeetSettings s;
    const json& effects = cfg::sub(cfg, "effects");
    const json& feet = cfg::sub(effects, "feet");
    const json& breathing = cfg::sub(effects, "breathing");
    const json& fp = cfg::sub(feet, "params");
    const json& bp = cfg::sub(breathing, "params");
    s.enabled = !feet.empty() && cfg::flag_at(feet, "enabled", false);
    s.master_scale = Num::of([&] { return cfg::master_scale(cfg); });
    s.feet_crop = read_crop(cfg::sub(feet, "crop"));
    s.body_crop = read_crop(cfg::sub(breathing, "crop"));
    s.pad_top_px = Num::of([&] { return cfg::param_at(fp, "pad_top_px", 0.0); });
    auto pick = [&](const char* key, double def) {
        return Num::of([&] {
            if (fp.contains(key)) return cfg::param(fp[key]);
            if (bp.contains(key)) return cfg::param(bp[key]);
            return def;
        });
    };
    s.amplitude = pick("amplitude", 1.6);
    s.upper_weight = pick("upper_weight", 0.0);
    s.left_right_bias = pick("left_right_bias", 0.0);
    const json& body_crop = cfg::sub(breathing, "crop");
    const json& feet_crop = cfg::sub(feet, "crop");
    s.crops_present = !body_crop.empty() && !feet_crop.empty();
    s.body_crop_h = Num::of([&] { return cfg::plain_at(body_crop, "h", 0.0); });
    s.feet_crop_h = Num::of([&] { return cfg::plain_at(feet_crop, "h", 0.0); });
    s.rot_pivot_offset_y = Num::of([&] { return cfg::param_at(bp, "rot_pivot_offset_y", 0.0); });
    s.rot_pivot_debug = Num::of([&] { return cfg::param_at(bp, "rot_pivot_debug", 0.0); });
    return s;
}

std::optional<Box> feet_geometry(const FeetSettings& s, const json& cfg, double vw, double vh,
                                 std::optional<double> body_fx, std::optional<double> body_fy) {
    if (!s.enabled) return std::nullopt;
    const Box disp = display_box(cfg, vw, vh);
    Box g = crop_box(disp, s.feet_crop, /*x_default_centre=*/true);
    if (body_fx && body_fy) {
        // The body's natural place before any motion: whatever the body moved by this frame
        // (walk shift, drift, bob, pitch), the feet move by the same.
        const Box nat = crop_box(disp, s.body_crop, /*x_default_centre=*/false);
        g.fx += *body_fx - nat.fx;
        g.fy += *body_fy - nat.fy;
    }
    const double pad = feet_pad_top_px(s);
    if (pad > 0.0) {
        g.fy -= pad;
        g.h += pad;
    }
    return g;
}

std::optional<Box> feet_geometry(const json& cfg, double vw, double vh, std::optional<double> body_fx,
                                 std::optional<double> body_fy) {
    return feet_geometry(read_feet_settings(cfg), cfg, vw, vh, body_fx, body_fy);
}

double feet_pad_top_px(const FeetSettings& s) { return s.pad_top_px() * s.master_scale(); }
double feet_pad_top_px(const json& cfg) { return feet_pad_top_px(read_feet_settings(cfg)); }

BreathUniforms feet_breath_uniforms(const FeetSettings& s, double breath_signed) {
    BreathUniforms u;
    u.signed_breath = breath_signed;
    u.amp = s.amplitude() * s.master_scale();
    u.upper = s.upper_weight();
    u.lr = s.left_right_bias();
    if (s.crops_present) {
        const double body_h = s.body_crop_h();
        const double feet_h = s.feet_crop_h();
        if (body_h > 0.0 && feet_h > 0.0) u.amp *= body_h / feet_h;
    }
    return u;
}

BreathUniforms feet_breath_uniforms(const json& cfg, double breath_signed) {
    return feet_breath_uniforms(read_feet_settings(cfg), breath_signed);
}

std::pair<double, double> feet_pivot(const FeetSettings& s, const Box& g) {
    const double off = s.rot_pivot_offset_y();
    return {g.fx + g.w * 0.5, g.fy + g.h - off};
}

std::pair<double, double> feet_pivot(const json& cfg, const Box& g) { return feet_pivot(read_feet_settings(cfg), g); }

}  // namespace osbn::body
