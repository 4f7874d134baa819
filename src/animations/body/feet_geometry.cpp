#include "animations/body/feet_geometry.h"
#include "app/config_values.h"


namespace osbn::body {

std::optional<Box> feet_geometry(const json& cfg, double vw, double vh, std::optional<double> body_fx,
                                 std::optional<double> body_fy) {
    const json& effects = cfg::sub(cfg, "effects");
    const json& eff = cfg::sub(effects, "feet");
    if (eff.empty() || !cfg::flag_at(eff, "enabled", false)) return std::nullopt;
    const Box disp = display_box(cfg, vw, vh);
    Box g = crop_box(disp, cfg::sub(eff, "crop"), /*x_default_centre=*/true);
    if (body_fx && body_fy) {
        // The body's natural place before any motion: whatever the body moved by this frame
        // (walk shift, drift, bob, pitch), the feet move by the same.
        const Box nat = crop_box(disp, cfg::sub(cfg::sub(effects, "breathing"), "crop"), /*x_default_centre=*/false);
        g.fx += *body_fx - nat.fx;
        g.fy += *body_fy - nat.fy;
    }
    const double pad = feet_pad_top_px(cfg);
    if (pad > 0.0) {
        g.fy -= pad;
        g.h += pad;
    }
    return g;
}

double feet_pad_top_px(const json& cfg) {
    const json& params = cfg::sub(cfg::sub(cfg::sub(cfg, "effects"), "feet"), "params");
    return cfg::param_at(params, "pad_top_px", 0.0) * cfg::master_scale(cfg);
}

BreathUniforms feet_breath_uniforms(const json& cfg, double breath_signed) {
    const json& effects = cfg::sub(cfg, "effects");
    const json& feet = cfg::sub(effects, "feet");
    const json& breathing = cfg::sub(effects, "breathing");
    const json& fp = cfg::sub(feet, "params");
    const json& bp = cfg::sub(breathing, "params");
    auto pick = [&](const char* key, double def) {
        if (fp.contains(key)) return cfg::param(fp[key]);
        if (bp.contains(key)) return cfg::param(bp[key]);
        return def;
    };
    BreathUniforms u;
    u.signed_breath = breath_signed;
    u.amp = pick("amplitude", 1.6) * cfg::master_scale(cfg);
    u.upper = pick("upper_weight", 0.0);
    u.lr = pick("left_right_bias", 0.0);
    const json& body_crop = cfg::sub(breathing, "crop");
    const json& feet_crop = cfg::sub(feet, "crop");
    if (!body_crop.empty() && !feet_crop.empty()) {
        const double body_h = cfg::plain_at(body_crop, "h", 0.0);
        const double feet_h = cfg::plain_at(feet_crop, "h", 0.0);
        if (body_h > 0.0 && feet_h > 0.0) u.amp *= body_h / feet_h;
    }
    return u;
}

std::pair<double, double> feet_pivot(const json& cfg, const Box& g) {
    const double off = cfg::param_at(cfg::sub(cfg::sub(cfg::sub(cfg, "effects"), "breathing"), "params"), "rot_pivot_offset_y", 0.0);
    return {g.fx + g.w * 0.5, g.fy + g.h - off};
}

}  // namespace osbn::body
