#include "animations/body/breathing_uv.h"

#include <QFileInfo>

#include <cmath>

#include "animations/body/body_gl.h"
#include "animations/body/body_quad.h"
#include "animations/general/gl_util.h"
#include "base/log.h"
#include "base/config_values.h"
#include "assets/pak_loader.h"

namespace osbn::anim {

namespace {

constexpr double PI = 3.14159265358979323846;

const json& empty_cfg() {
    static const json e = json::object();
    return e;
}

std::string join_path(const std::string& dir, const std::string& rel) {
    if (rel.empty()) return dir.empty() ? rel : (dir.back() == '/' ? dir : dir + "/");
    if (rel.front() == '/' || dir.empty()) return rel;
    return dir.back() == '/' || dir.back() == '\\' ? dir + rel : dir + "/" + rel;
}

std::string last_component(const std::string& p) { return QFileInfo(QString::fromStdString(p)).fileName().toStdString(); }

double shsmooth(double e0, double e1, double x) {
    const double tt = std::max(0.0, std::min(1.0, (x - e0) / (e1 - e0)));
    return tt * tt * (3.0 - 2.0 * tt);
}

}  // namespace

BreathingUVRenderer::BreathingUVRenderer(const RendererArgs& args)
    : LayerRenderer(args),
      hunter_json_path(args.hunter_json_path),
      viewport_wf(double(args.viewport_w)),
      viewport_hf(double(args.viewport_h)) {
    hunter_cfg_ = std::make_shared<json>(json::object());
    upload_ = [this](const std::string& path) { return load_png(path); };
}

BreathingUVRenderer::~BreathingUVRenderer() = default;

const json& BreathingUVRenderer::cfg() const { return hunter_cfg_ ? *hunter_cfg_ : empty_cfg(); }

void BreathingUVRenderer::set_hunter_cfg(JsonPtr c) {
    keep_cfg_object(std::move(c));
    settings_.invalidate();
}

const BreathingSettings& BreathingUVRenderer::settings() const {
    return settings_.get(cfg(), [this](const json& c) { return read_settings(c); });
}

BreathingSettings BreathingUVRenderer::read_settings(const json& c) const {
    using body::Num;
    const json& effects = cfg::sub(c, "effects");
    const json& eff = cfg::sub(effects, "breathing");
    const json& p = cfg::sub(eff, "params");
    auto value = [&](const char* key, double def) { return Num::of([&] { return cfg::param_at(p, key, def); }); };
    auto plain = [&](const char* key, double def) { return Num::of([&] { return cfg::plain_at(p, key, def); }); };
    BreathingSettings s;
    s.enabled = cfg::flag_at(eff, "enabled", false);
    s.compute_only = cfg::flag_at(eff, "compute_only", false);
    s.master_scale = Num::of([&] { return cfg::master_scale(c); });
    s.crop = body::read_crop(cfg::sub(eff, "crop"));
    s.pitch = body::read_pitch(cfg::sub(cfg::sub(effects, "head"), "params"));
    s.idle_rot_deg = value("idle_rot_deg", 0.0);
    s.idle_rot_period_s = value("idle_rot_period_s", 14.0);
    s.idle_rot_strength = value("idle_rot_strength", 1.0);
    s.walk_body_lag_s = value("walk_body_lag_s", 0.08);
    s.walk_body_yaw_lag_s = value("walk_body_yaw_lag_s", 0.2);
    s.walk_body_shift_px = value("walk_body_shift_px", 0.0);
    s.walk_drift_radius_px = value("walk_drift_radius_px", 0.0);
    s.rot_pivot_offset_y = value("rot_pivot_offset_y", 0.0);
    s.breath = cfg::Setting<body::BreathParams>::of([&] { return body::read_breath_params(p); });
    s.period_s = plain("period_s", 4.2);
    s.amplitude = plain("amplitude", 1.0);
    s.upper_weight = plain("upper_weight", 0.75);
    s.left_right_bias = plain("left_right_bias", 0.03);
    s.inhale_ratio = plain("inhale_ratio", 0.35);
    s.uv_padding = plain("uv_padding", 0.0);
    s.peek_period_s = plain("peek_period_s", 5.0);
    s.peek_amplitude = plain("peek_amplitude", 1.0);
    s.rim_light = plain("rim_light", 0.0);
    s.shoulder_l_x = value("shoulder_l_x", 0.28);
    s.shoulder_r_x = value("shoulder_r_x", 0.72);
    s.shoulder_y = value("shoulder_y", 0.16);
    s.shoulder_radius = value("shoulder_radius", 0.18);
    s.shoulder_expand = value("shoulder_expand", 0.0);
    s.shoulder_amp = value("shoulder_amp", 1.0);
    s.shoulder_debug = value("shoulder_debug", 0.0);
    s.shoulder_origin_out = value("shoulder_origin_out", 0.6);
    s.shoulder_rot_deg = value("idle_rot_deg", 0.3);

    const std::string& dir = hunter_dir();
    const json& textures = cfg::sub(c, "textures");
    if (textures.contains("breathing"))
        s.paths.first = join_path(dir, cfg::text_at(textures, "breathing", ""));
    else
        s.paths.first = join_path(dir, cfg::text_at(cfg::sub(cfg::sub(c, "layers"), "body"), "file", "textures/body.png"));
    s.paths.second = join_path(join_path(dir, cfg::text_at(eff, "asset_root", "effects/breathing_uv")),
                               cfg::text_at(eff, "mask", "body_mask.png"));
    s.inside_texture = cfg::text_at(eff, "inside_texture", "");
    return s;
}

// ---- resources ---------------------------------------------------------------------------------

std::pair<std::string, std::string> BreathingUVRenderer::_paths_from_cfg() const { return settings().paths; }

void BreathingUVRenderer::_build_quad() {
    static const float quad[24] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, -1, 1, 0, 0, 1, -1, 1, 1, 1, 1, 1, 0};
    body::build_quad(vao, vbo, quad);
}

void BreathingUVRenderer::_rebuild_shader_if_needed(bool force) {
    if (!force && _last_shader_built && program) return;
    _last_shader_built = true;
    QByteArray vert;
    try {
        vert = body::shader_source("breathing_uv.vert");
        program = body::build_program(vert, "breathing_uv.frag", {"vertex stage: ", "fragment stage: ", "program: "}, true);
        log_once_.clear("shader");
    } catch (const std::exception& e) {
        program.reset();
        shadow_program.reset();
        // Retried at every draw while there is no program, reported once per error text.
        log_once_.report("shader", std::string("[BreathingUV] Shader compile error: ") + e.what(), e.what());
        return;
    }
    try {
        shadow_program = body::build_program(vert, "breathing_uv_shadow.frag",
                                             {"vertex stage: ", "shadow fragment stage: ", "shadow program: "}, true);
        shadow_program.cache_uniforms({"uTex", "uMask", "uViewport", "uPosPx", "uSizePx", "uBodyLean", "uBodyLeanPivotX",
                                       "uBodyLeanWidth", "uIdleRotRad", "uIdleRotPivotPx", "uShadowOffsetPx",
                                       "uBreathSigned", "uAmp", "uUpperWeight", "uLRBias", "uShadowStrength",
                                       "uShadowSoftness"});
        log_once_.clear("shadow-shader");
        log("[BreathingUV] Shader OK (texture + shadow)");
    } catch (const std::exception& e) {
        // The body still draws; only its shadow is off.
        shadow_program.reset();
        log_once_.report("shadow-shader", std::string("[BreathingUV] Shader compile error: ") + e.what(), e.what());
    }
}

gl::Texture BreathingUVRenderer::load_png(const std::string& path) {
    auto r = body::load_texture_from_png(path, body::TextureFlavor::Body);
    ++texture_uploads;
    return std::move(r.tex);
}

void BreathingUVRenderer::_reload_textures_if_needed(bool force) {
    const BreathingSettings& st = settings();
    const auto& key = st.paths;
    const auto& [body_path, mask_path] = key;
    if (!force && _last_tex_paths == key && hunter_tex && mask_tex) return;
    const std::optional<std::string> prev_mask = _last_tex_paths ? std::optional(_last_tex_paths->second) : std::nullopt;
    _last_tex_paths = key;

    if (force) {
        hunter_tex.reset_to(body_path);
        hunter_tex.forget_failures();
        mask_tex.forget_failures();
    } else {
        hunter_tex.select(body_path);
    }
    if (force || prev_mask != mask_path || !mask_tex.loaded()) mask_tex.reset_to(mask_path);

    if (!hunter_tex.loaded() && !pak::exists(body_path)) {
        log_once_.report("missing-body", "[BreathingUV] Missing body texture: " + body_path, body_path);
        return;
    }
    log_once_.clear("missing-body");
    if (!mask_tex.loaded() && !pak::exists(mask_path)) {
        log_once_.report("missing-mask", "[BreathingUV] Missing mask texture: " + mask_path, mask_path);
        return;
    }
    log_once_.clear("missing-mask");
    // A picture that failed to upload is not tried again every frame (a forced reload does).
    if (hunter_tex.failed(body_path) || mask_tex.failed(mask_path)) return;
    try {
        hunter_tex.load(upload_);
        mask_tex.load(upload_);
        log_once_.clear("texture-load");
        log("[BreathingUV] Textures OK: " + last_component(body_path) + " " + last_component(mask_path));
    } catch (const std::exception& e) {
        log_once_.report("texture-load", std::string("[BreathingUV] Texture load error: ") + e.what(), e.what());
    }

    const std::string& inside_rel = st.inside_texture;
    if (!inside_rel.empty() && std::optional(inside_rel) != _last_inside_path) {
        const std::string inside_path = join_path(hunter_dir(), inside_rel);
        if (pak::exists(inside_path)) {
            inside_tex.reset();
            try {
                inside_tex = load_png(inside_path);
                _last_inside_path = inside_rel;
                log_once_.clear("inside");
                log("[BreathingUV] Inside texture OK: " + last_component(inside_path));
            } catch (const std::exception& e) {
                inside_tex.reset();
                log_once_.report("inside", std::string("[BreathingUV] Inside texture load error: ") + e.what(), e.what());
            }
        } else {
            inside_tex.reset();
            _last_inside_path.reset();
            log_once_.report("inside", "[BreathingUV] Inside texture not found (skipping peek): " + inside_path, inside_path);
        }
    } else if (inside_rel.empty() && inside_tex) {
        inside_tex.reset();
        _last_inside_path.reset();
    }
}

bool BreathingUVRenderer::reload_textures_if_needed(bool force) {
    _reload_textures_if_needed(force);
    return true;
}

void BreathingUVRenderer::initialize_gl() {
    // A second initialise starts clean: objects of this context are freed, those of a context
    // that is gone are only forgotten (the handles know which).
    release_gl();
    _last_tex_paths.reset();
    _last_inside_path.reset();
    _last_shader_built = false;
    gl::Funcs& f = gl::funcs();
    f.glEnable(GL_BLEND);
    f.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _build_quad();
    _rebuild_shader_if_needed(true);
    const json& c = cfg();
    const json& layers = cfg::sub(c, "layers");
    const json& textures = cfg::sub(c, "textures");
    if ((!layers.empty() || !textures.empty()) && !texture_reload_held()) _reload_textures_if_needed(true);
}

void BreathingUVRenderer::resize_gl(int w, int h) {
    viewport_wf = double(w);
    viewport_hf = double(h);
    set_viewport(w, h);
    gl::funcs().glViewport(0, 0, w, h);
}

void BreathingUVRenderer::invalidate_texture_cache() {
    _last_tex_paths.reset();
    _last_inside_path.reset();
    hunter_tex.invalidate();
}

bool BreathingUVRenderer::release_gl() {
    hunter_tex.release();
    mask_tex.release();
    inside_tex.reset();
    program.reset();
    shadow_program.reset();
    vao.reset();
    vbo.reset();
    _has_drawn = false;
    return true;
}

// ---- motion ------------------------------------------------------------------------------------

double BreathingUVRenderer::_compute_idle_rot_rad(double t) {
    const BreathingSettings& st = settings();
    const auto a = body::idle_rot_rad(t, st.idle_rot_deg(), st.idle_rot_period_s(), st.idle_rot_strength(), st.master_scale());
    if (!a) return 0.0;
    if (anim_state) anim_state->set("body_idle_rot_rad", *a);
    return *a;
}

double BreathingUVRenderer::_compute_walk_lagged_signal(double t) {
    if (walk.has_sample_for(t)) return walk.cached();
    const BreathingSettings& st = settings();
    const double L = st.walk_body_lag_s();
    const double Ly = st.walk_body_yaw_lag_s();
    body::WalkInputs in;
    if (anim_state) {
        in.step = anim_state->number("walk_step_signal", 0.0);
        in.active = anim_state->number("walk_active", 0.0);
        if (anim_state->has("walk_env")) in.env = anim_state->number("walk_env", in.active);
    }
    const auto r = walk.sample(t, L, Ly, in);
    if (anim_state) {
        anim_state->set("walk_shift_signal_lagged", r.lagged);
        anim_state->set("walk_shift_signal_lagged_yaw", r.lagged_yaw);
    }
    return r.lagged;
}

double BreathingUVRenderer::_compute_walk_body_shift_px(double t) {
    const double lagged = _compute_walk_lagged_signal(t);
    const BreathingSettings& st = settings();
    const double S = st.walk_body_shift_px();
    if (S == 0.0) return 0.0;
    return lagged * S * st.master_scale();
}

std::pair<double, double> BreathingUVRenderer::_compute_walk_drift_px(double) {
    const BreathingSettings& st = settings();
    const double R = st.walk_drift_radius_px();
    if (R <= 0.0) return {0.0, 0.0};
    const double ms = st.master_scale();
    const double nx = anim_state ? anim_state->number("walk_drift_x_norm", 0.0) : 0.0;
    const double ny = anim_state ? anim_state->number("walk_drift_y_norm", 0.0) : 0.0;
    return {nx * R * ms, ny * R * ms};
}

body::Box BreathingUVRenderer::placement(double t) {
    const BreathingSettings& st = settings();
    body::Box b = body::crop_box(body::display_box(cfg(), viewport_wf, viewport_hf), st.crop, /*x_default_centre=*/false);
    const double bp = anim_state ? anim_state->number("body_pitch", 0.0) : 0.0;
    body::apply_pitch(b, bp, st.pitch);
    b.fx += _compute_walk_body_shift_px(t);
    const auto [dx, dy] = _compute_walk_drift_px(t);
    b.fx += dx;
    b.fy += dy;
    b.fy += anim_state ? anim_state->number("walk_body_bob_px", 0.0) : 0.0;
    return b;
}

void BreathingUVRenderer::pre_draw(double t) {
    const BreathingSettings& st = settings();
    if (!st.enabled) return;
    const double s = body::breath_update(breath, st.breath(), t, true);
    breath.pre_draw_t = t;
    if (anim_state) anim_state->set("breath_signed", s);
}

void BreathingUVRenderer::publish_body_geom(double t) {
    const BreathingSettings& st = settings();
    if (!st.enabled) return;
    const body::Box b = placement(t);
    if (!anim_state) return;
    anim_state->set("body_fx", b.fx);
    anim_state->set("body_fy", b.fy);
    anim_state->set("body_draw_w", b.w);
    anim_state->set("body_draw_h", b.h);
    _compute_idle_rot_rad(t);
    const double po = st.rot_pivot_offset_y();
    anim_state->set("body_idle_rot_pivot_px", Vec2{b.fx + b.w * 0.5, b.fy + b.h - po});
}

// ---- draw --------------------------------------------------------------------------------------

// The body lean of the head layer: how far and around which column the body leans.
void BreathingUVRenderer::_set_lean_uniforms(const body::UniformLoc& loc) {
    gl::Funcs& f = gl::funcs();
    const double lean = anim_state ? anim_state->number("body_lean", 0.0) : 0.0;
    const double lean_px = anim_state ? anim_state->number("body_lean_pivot_x", viewport_wf * 0.5) : viewport_wf * 0.5;
    const double lean_w = anim_state ? anim_state->number("body_lean_width", viewport_wf * 0.25) : viewport_wf * 0.25;
    f.glUniform1f(loc("uBodyLean"), float(lean));
    f.glUniform1f(loc("uBodyLeanPivotX"), float(lean_px));
    f.glUniform1f(loc("uBodyLeanWidth"), float(lean_w));
}

void BreathingUVRenderer::draw_body(double t, bool clear) {
    gl::Funcs& f = gl::funcs();
    if (clear) {
        f.glClearColor(0, 0, 0, 0);
        f.glClear(GL_COLOR_BUFFER_BIT);
    }
    const BreathingSettings& st = settings();
    if (!st.enabled) return;
    _rebuild_shader_if_needed(false);
    _reload_textures_if_needed(false);
    if (!program || !hunter_tex || !mask_tex) return;
    if (st.compute_only) return;

    const body::Box b = placement(t);
    const double ms = st.master_scale();
    const double period_s = st.period_s();
    const double amp = st.amplitude() * ms;
    const double upper = st.upper_weight();
    const double lr_bias = st.left_right_bias();
    _live_t = t;
    _live_period = period_s;
    _live_amp = amp;
    _live_upper = upper;
    _live_lr_bias = lr_bias;
    _live_inhale_ratio = st.inhale_ratio();
    _live_uv_padding = st.uv_padding();
    _live_draw_w = b.w;
    _live_draw_h = b.h;
    _live_fx = b.fx;
    _live_fy = b.fy;
    _has_drawn = true;

    const bool advance = !breath.pre_draw_t || *breath.pre_draw_t != t;
    const double s = body::breath_update(breath, st.breath(), t, advance);
    if (anim_state) anim_state->set("breath_signed", s);

    body::picture_blend();
    f.glUseProgram(program);
    const body::UniformLoc loc = body::program_loc(program);
    const double angle = _compute_idle_rot_rad(t);
    const body::WarpUniforms w{viewport_wf, viewport_hf, b, angle, body::idle_rot_pivot(anim_state, b.fx, b.fy, b.w, b.h),
                               {0.0, 0.0}, {s, amp, upper, lr_bias}};
    body::set_warp_uniforms(loc, hunter_tex, mask_tex, w);
    _set_lean_uniforms(loc);
    if (inside_tex) {
        f.glActiveTexture(GL_TEXTURE2);
        f.glBindTexture(GL_TEXTURE_2D, inside_tex);
        f.glUniform1i(program.uniform("uInsideTex"), 2);
        f.glUniform1i(program.uniform("uHasInside"), 1);
    } else {
        f.glUniform1i(program.uniform("uHasInside"), 0);
    }

    double peek = 0.0;
    if (anim_state && anim_state->flag("egg_at_plateau", false) && inside_tex) {
        const double P = std::max(st.peek_period_s(), 0.001);
        const double sn = std::sin(PI * (cfg::mod(t, P) / P));
        peek = st.peek_amplitude() * sn * sn;
    }
    f.glUniform1f(program.uniform("uPeekAmount"), float(peek));
    f.glUniform1f(program.uniform("uRimShade"), float(st.rim_light() * angle * 30.0));

    const double lx = st.shoulder_l_x(), rx = st.shoulder_r_x();
    const double sy = st.shoulder_y(), radius = st.shoulder_radius();
    const double expand = st.shoulder_expand(), samp = st.shoulder_amp();
    const double sdebug = st.shoulder_debug(), origin_out = st.shoulder_origin_out();
    const double maxr = std::max(0.05, st.shoulder_rot_deg()) * PI / 180.0;
    const double drive = std::tanh((angle / maxr) * samp);
    const double bl = shsmooth(-0.35, 0.35, drive);
    const double eL = -drive * (1.0 - 0.5 * bl);
    const double eR = drive * (0.5 + 0.5 * bl);
    f.glUniform2f(program.uniform("uZoneL"), float(lx), float(sy));
    f.glUniform2f(program.uniform("uZoneR"), float(rx), float(sy));
    f.glUniform1f(program.uniform("uZoneRadius"), float(radius));
    f.glUniform1f(program.uniform("uDrive"), float(drive));
    f.glUniform1f(program.uniform("uZoneExpand"), float(expand));
    f.glUniform1f(program.uniform("uZoneOriginOut"), float(origin_out));
    f.glUniform1f(program.uniform("uZoneDebug"), float(sdebug));
    if (anim_state)
        anim_state->set("shoulder_zone_fx", AnimMap{{"lx", lx}, {"rx", rx}, {"y", sy}, {"radius", radius}, {"expand", expand},
                                                    {"origin_out", origin_out}, {"eL", eL}, {"eR", eR}});

    if (anim_state) anim_state->set("breath_uniforms", NumList{s, amp, upper, lr_bias});

    body::draw_quad(vao, 3);
    f.glUseProgram(0);
    f.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// ---- shadow source -----------------------------------------------------------------------------

std::optional<AnimMap> BreathingUVRenderer::get_shadow_params(const std::string*) {
    AnimMap m{{"time", _live_t},         {"period", _live_period},
              {"amp", _live_amp},        {"upper", _live_upper},
              {"lr_bias", _live_lr_bias}, {"inhale_ratio", _live_inhale_ratio},
              {"uv_padding", _live_uv_padding}, {"draw_w", _live_draw_w},
              {"draw_h", _live_draw_h},  {"fx", _live_fx},
              {"fy", _live_fy},          {"breath_signed", anim_state ? anim_state->number("breath_signed", 0.0) : 0.0}};
    return m;
}

GLuint BreathingUVRenderer::shadow_texture(TextureAttr attr, const std::string&) const {
    return attr == TextureAttr::HunterTex ? hunter_tex : 0;
}

bool BreathingUVRenderer::draw_shadow(double t, const json& sp, const std::string*) {
    if (!shadow_program || !vao || !hunter_tex || !mask_tex) return true;
    // A body that is not drawn (switched off, compute-only, or not drawn yet) casts no shadow:
    // its live placement would be stale or the construction defaults.
    const BreathingSettings& st = settings();
    if (!_has_drawn || !st.enabled || st.compute_only) return true;
    const double ms = st.master_scale();
    const double off_x = cfg::param_at(sp, "shadow_offset_x", 0.0);
    const double off_y = cfg::param_at(sp, "shadow_offset_y", 0.0);
    const double strength = cfg::param_at(sp, "shadow_strength", 0.0);
    const double softness = cfg::param_at(sp, "shadow_softness", 0.0);
    if (strength <= 0.0) return true;
    const double fx = _live_fx, fy = _live_fy, dw = _live_draw_w, dh = _live_draw_h;
    const double opx = off_x * dw * ms, opy = off_y * dh * ms;
    const double blur_x = softness * dw * ms, blur_y = softness * dh * ms;
    const double extend = cfg::param_at(sp, "shadow_extend", 0.0) * dw * ms;
    double rfx = fx, rfy = fy, rdw = dw, rdh = dh;
    if (extend > 0.0) {
        rfx = fx - extend;
        rfy = fy - extend;
        rdw = dw + 2 * extend;
        rdh = dh + 2 * extend;
    }
    const double su = blur_x / std::max(rdw, 0.001), sv = blur_y / std::max(rdh, 0.001);
    const double bs = anim_state ? anim_state->number("breath_signed", 0.0) : 0.0;

    gl::Funcs& f = gl::funcs();
    body::shadow_blend();
    f.glUseProgram(shadow_program);
    const body::UniformLoc loc = body::program_loc(shadow_program);
    const body::WarpUniforms w{viewport_wf, viewport_hf, {rfx, rfy, rdw, rdh}, _compute_idle_rot_rad(t),
                               body::idle_rot_pivot(anim_state, fx, fy, dw, dh), {opx, opy},
                               {bs, _live_amp, _live_upper, _live_lr_bias}};
    body::set_warp_uniforms(loc, hunter_tex, mask_tex, w);
    _set_lean_uniforms(loc);
    f.glUniform1f(loc("uShadowStrength"), float(strength));
    f.glUniform2f(loc("uShadowSoftness"), float(su), float(sv));
    body::draw_quad(vao, 2);
    f.glUseProgram(0);
    body::frame_blend();
    return true;
}

}  // namespace osbn::anim
