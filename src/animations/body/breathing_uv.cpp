#include "animations/body/breathing_uv.h"

#include <QFileInfo>

#include <cmath>

#include "animations/body/body_gl.h"
#include "animations/body/body_quad.h"
#include "animations/general/gl_util.h"
#include "app/log.h"
#include "assets/pak_loader.h"
#include "app/config_values.h"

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

std::string text_at(const json& m, const char* key, const std::string& def) {
    if (!m.is_object()) return def;
    const auto it = m.find(key);
    if (it == m.end() || it->is_null()) return def;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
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
    if (!c || !c->is_object() || c->empty())
        hunter_cfg_ = std::make_shared<json>(json::object());
    else
        hunter_cfg_ = std::move(c);
}

// ---- resources ---------------------------------------------------------------------------------

std::pair<std::string, std::string> BreathingUVRenderer::_paths_from_cfg() const {
    const json& c = cfg();
    const std::string& dir = hunter_dir();
    std::string body_path;
    const json& textures = cfg::sub(c, "textures");
    if (textures.contains("breathing"))
        body_path = join_path(dir, text_at(textures, "breathing", ""));
    else
        body_path = join_path(dir, text_at(cfg::sub(cfg::sub(c, "layers"), "body"), "file", "textures/body.png"));
    const json& eff = cfg::sub(cfg::sub(c, "effects"), "breathing");
    const std::string mask_path = join_path(join_path(dir, text_at(eff, "asset_root", "effects/breathing_uv")),
                                            text_at(eff, "mask", "body_mask.png"));
    return {body_path, mask_path};
}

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
    const auto key = _paths_from_cfg();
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

    const std::string inside_rel = text_at(cfg::sub(cfg::sub(cfg(), "effects"), "breathing"), "inside_texture", "");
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
    const json& p = cfg::sub(cfg::sub(cfg::sub(cfg(), "effects"), "breathing"), "params");
    const auto a = body::idle_rot_rad(t, cfg::param_at(p, "idle_rot_deg", 0.0), cfg::param_at(p, "idle_rot_period_s", 14.0),
                                      cfg::param_at(p, "idle_rot_strength", 1.0), cfg::master_scale(cfg()));
    if (!a) return 0.0;
    if (anim_state) anim_state->set("body_idle_rot_rad", *a);
    return *a;
}

double BreathingUVRenderer::_compute_walk_lagged_signal(double t) {
    if (walk.has_sample_for(t)) return walk.cached();
    const json& p = cfg::sub(cfg::sub(cfg::sub(cfg(), "effects"), "breathing"), "params");
    const double L = cfg::param_at(p, "walk_body_lag_s", 0.08);
    const double Ly = cfg::param_at(p, "walk_body_yaw_lag_s", 0.2);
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
    const json& p = cfg::sub(cfg::sub(cfg::sub(cfg(), "effects"), "breathing"), "params");
    const double S = cfg::param_at(p, "walk_body_shift_px", 0.0);
    if (S == 0.0) return 0.0;
    return lagged * S * cfg::master_scale(cfg());
}

std::pair<double, double> BreathingUVRenderer::_compute_walk_drift_px(double) {
    const json& p = cfg::sub(cfg::sub(cfg::sub(cfg(), "effects"), "breathing"), "params");
    const double R = cfg::param_at(p, "walk_drift_radius_px", 0.0);
    if (R <= 0.0) return {0.0, 0.0};
    const double ms = cfg::master_scale(cfg());
    const double nx = anim_state ? anim_state->number("walk_drift_x_norm", 0.0) : 0.0;
    const double ny = anim_state ? anim_state->number("walk_drift_y_norm", 0.0) : 0.0;
    return {nx * R * ms, ny * R * ms};
}

body::Box BreathingUVRenderer::placement(double t) {
    const json& c = cfg();
    const json& effects = cfg::sub(c, "effects");
    body::Box b = body::crop_box(body::display_box(c, viewport_wf, viewport_hf),
                                 cfg::sub(cfg::sub(effects, "breathing"), "crop"), /*x_default_centre=*/false);
    const double bp = anim_state ? anim_state->number("body_pitch", 0.0) : 0.0;
    body::apply_pitch(b, bp, cfg::sub(cfg::sub(effects, "head"), "params"));
    b.fx += _compute_walk_body_shift_px(t);
    const auto [dx, dy] = _compute_walk_drift_px(t);
    b.fx += dx;
    b.fy += dy;
    b.fy += anim_state ? anim_state->number("walk_body_bob_px", 0.0) : 0.0;
    return b;
}

void BreathingUVRenderer::pre_draw(double t) {
    const json& eff = cfg::sub(cfg::sub(cfg(), "effects"), "breathing");
    if (!cfg::flag_at(eff, "enabled", false)) return;
    const double s = body::breath_update(breath, body::read_breath_params(cfg::sub(eff, "params")), t, true);
    breath.pre_draw_t = t;
    if (anim_state) anim_state->set("breath_signed", s);
}

void BreathingUVRenderer::publish_body_geom(double t) {
    const json& eff = cfg::sub(cfg::sub(cfg(), "effects"), "breathing");
    if (!cfg::flag_at(eff, "enabled", false)) return;
    const body::Box b = placement(t);
    if (!anim_state) return;
    anim_state->set("body_fx", b.fx);
    anim_state->set("body_fy", b.fy);
    anim_state->set("body_draw_w", b.w);
    anim_state->set("body_draw_h", b.h);
    _compute_idle_rot_rad(t);
    const double po = cfg::param_at(cfg::sub(eff, "params"), "rot_pivot_offset_y", 0.0);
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
    const json& c = cfg();
    const json& effects = cfg::sub(c, "effects");
    const json& eff = cfg::sub(effects, "breathing");
    if (!cfg::flag_at(eff, "enabled", false)) return;
    _rebuild_shader_if_needed(false);
    _reload_textures_if_needed(false);
    if (!program || !hunter_tex || !mask_tex) return;
    if (cfg::flag_at(eff, "compute_only", false)) return;

    const body::Box b = placement(t);
    const json& p = cfg::sub(eff, "params");
    const double ms = cfg::master_scale(c);
    const double period_s = cfg::plain_at(p, "period_s", 4.2);
    const double amp = cfg::plain_at(p, "amplitude", 1.0) * ms;
    const double upper = cfg::plain_at(p, "upper_weight", 0.75);
    const double lr_bias = cfg::plain_at(p, "left_right_bias", 0.03);
    _live_t = t;
    _live_period = period_s;
    _live_amp = amp;
    _live_upper = upper;
    _live_lr_bias = lr_bias;
    _live_inhale_ratio = cfg::plain_at(p, "inhale_ratio", 0.35);
    _live_uv_padding = cfg::plain_at(p, "uv_padding", 0.0);
    _live_draw_w = b.w;
    _live_draw_h = b.h;
    _live_fx = b.fx;
    _live_fy = b.fy;
    _has_drawn = true;

    const bool advance = !breath.pre_draw_t || *breath.pre_draw_t != t;
    const double s = body::breath_update(breath, body::read_breath_params(p), t, advance);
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
        const double P = std::max(cfg::plain_at(p, "peek_period_s", 5.0), 0.001);
        double m = std::fmod(t, P);
        if (m < 0) m += P;
        const double sn = std::sin(PI * (m / P));
        peek = cfg::plain_at(p, "peek_amplitude", 1.0) * sn * sn;
    }
    f.glUniform1f(program.uniform("uPeekAmount"), float(peek));
    f.glUniform1f(program.uniform("uRimShade"), float(cfg::plain_at(p, "rim_light", 0.0) * angle * 30.0));

    const double lx = cfg::param_at(p, "shoulder_l_x", 0.28), rx = cfg::param_at(p, "shoulder_r_x", 0.72);
    const double sy = cfg::param_at(p, "shoulder_y", 0.16), radius = cfg::param_at(p, "shoulder_radius", 0.18);
    const double expand = cfg::param_at(p, "shoulder_expand", 0.0), samp = cfg::param_at(p, "shoulder_amp", 1.0);
    const double sdebug = cfg::param_at(p, "shoulder_debug", 0.0), origin_out = cfg::param_at(p, "shoulder_origin_out", 0.6);
    const double maxr = std::max(0.05, cfg::param_at(p, "idle_rot_deg", 0.3)) * PI / 180.0;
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
    const json& eff = cfg::sub(cfg::sub(cfg(), "effects"), "breathing");
    if (!_has_drawn || !cfg::flag_at(eff, "enabled", false) || cfg::flag_at(eff, "compute_only", false)) return true;
    const double ms = cfg::master_scale(cfg());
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
