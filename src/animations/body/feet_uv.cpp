#include "animations/body/feet_uv.h"

#include <QFileInfo>

#include "animations/body/body_gl.h"
#include "animations/body/body_quad.h"
#include "animations/general/gl_util.h"
#include "base/log.h"
#include "assets/pak_loader.h"
#include "base/config_values.h"
#include "base/log_once.h"

namespace osbn::anim {

namespace {

const json& empty_cfg() {
    static const json e = json::object();
    return e;
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (!b.empty() && b.front() == '/') return b;
    return (a.back() == '/' || a.back() == '\\') ? a + b : a + "/" + b;
}

std::string last_component(const std::string& p) {
    const size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::string trim_slashes(std::string s) {
    const size_t b = s.find_first_not_of("/\\");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of("/\\");
    return s.substr(b, e - b + 1);
}

}  // namespace

FeetUVRenderer::FeetUVRenderer(const RendererArgs& args)
    : LayerRenderer(args), viewport_wf(double(args.viewport_w)), viewport_hf(double(args.viewport_h)) {
    hunter_cfg_ = std::make_shared<json>(json::object());
}

FeetUVRenderer::~FeetUVRenderer() = default;

const json& FeetUVRenderer::cfg() const { return hunter_cfg_ ? *hunter_cfg_ : empty_cfg(); }
const json& FeetUVRenderer::feet_eff() const { return cfg::sub(cfg::sub(cfg(), "effects"), "feet"); }

void FeetUVRenderer::set_hunter_cfg(JsonPtr c) {
    keep_cfg_object(std::move(c));
    settings_.invalidate();
}

const body::FeetSettings& FeetUVRenderer::settings() const {
    return settings_.get(cfg(), [](const json& c) { return body::read_feet_settings(c); });
}

void FeetUVRenderer::resize_gl(int w, int h) {
    viewport_wf = double(w);
    viewport_hf = double(h);
    set_viewport(w, h);
}

// ---- resolution --------------------------------------------------------------------------------

namespace {
bool candidate_exists(const std::string& p, int& counter) {
    ++counter;
    try {
        return pak::exists(p);
    } catch (...) {
        osbn::log_caught_once("[Anim] ", "feet UV candidate probe");
        return false;
    }
}
}  // namespace

std::optional<std::string> FeetUVRenderer::_resolve_texture_path_uncached(const json& eff) const {
    std::string rel = cfg::text_at(eff, "texture");
    if (rel.empty()) rel = cfg::text_at(cfg::sub(cfg(), "textures"), "feet");
    if (rel.empty()) return std::nullopt;
    int& n = existence_tests;
    for (const std::string& c : {join(join(hunter_dir(), "textures"), last_component(rel)), join(hunter_dir(), rel), rel})
        if (candidate_exists(c, n)) return c;
    return std::nullopt;
}

std::optional<std::string> FeetUVRenderer::_resolve_texture_path(const json& eff) {
    std::string rel = cfg::text_at(eff, "texture");
    if (rel.empty()) rel = cfg::text_at(cfg::sub(cfg(), "textures"), "feet");
    const auto it = resolve_tex_cache_.find(rel);
    if (it != resolve_tex_cache_.end()) return it->second;
    auto r = _resolve_texture_path_uncached(eff);
    resolve_tex_cache_[rel] = r;
    return r;
}

std::optional<std::string> FeetUVRenderer::_resolve_mask_path_uncached(const json& eff) const {
    const std::string rel = cfg::text_at(eff, "mask");
    if (rel.empty()) return std::nullopt;
    const std::string root = trim_slashes(cfg::text_at(eff, "asset_root"));
    std::vector<std::string> cands;
    if (!root.empty()) cands.push_back(join(join(hunter_dir(), root), rel));
    cands.push_back(join(join(hunter_dir(), "textures"), last_component(rel)));
    cands.push_back(join(hunter_dir(), rel));
    cands.push_back(rel);
    int& n = existence_tests;
    for (const auto& c : cands)
        if (candidate_exists(c, n)) return c;
    return std::nullopt;
}

std::optional<std::string> FeetUVRenderer::_resolve_mask_path(const json& eff) {
    const std::string rel = cfg::text_at(eff, "mask");
    if (rel.empty()) return std::nullopt;
    const auto key = std::make_pair(rel, trim_slashes(cfg::text_at(eff, "asset_root")));
    const auto it = resolve_mask_cache_.find(key);
    if (it != resolve_mask_cache_.end()) return it->second;
    auto r = _resolve_mask_path_uncached(eff);
    resolve_mask_cache_[key] = r;
    return r;
}

// ---- textures ----------------------------------------------------------------------------------

namespace {
gl::Texture upload_feet(const std::string& path) {
    return std::move(body::load_texture_from_png(path, body::TextureFlavor::Feet).tex);
}
}  // namespace

bool FeetUVRenderer::ensure_slot(TextureSlot& slot, const std::optional<std::string>& path, const char* what) {
    if (!path || path->empty()) return false;
    const int before = slot.uploads;
    try {
        const bool ok = slot.ensure(*path, upload_feet);
        texture_uploads += slot.uploads - before;
        return ok;
    } catch (const std::exception&) {
        log(std::string("[FeetUV] ") + what + " load failed: " + *path);
        return false;
    }
}

bool FeetUVRenderer::_ensure_texture(const json& eff) { return ensure_slot(tex, _resolve_texture_path(eff), "texture"); }

bool FeetUVRenderer::_ensure_mask(const json& eff) { return ensure_slot(mask_tex, _resolve_mask_path(eff), "mask"); }

void FeetUVRenderer::invalidate_texture_cache() { tex.invalidate(); }

// ---- GL lifecycle ------------------------------------------------------------------------------

void FeetUVRenderer::_build_quad() {
    static const float quad[24] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, -1, 1, 1, 1, 1, 1, 0, -1, 1, 0, 0};
    body::build_quad(vao, vbo, quad);
}

void FeetUVRenderer::initialize_gl() {
    // A second initialise starts clean: objects of this context are freed, those of a context
    // that is gone are only forgotten (the handles know which).
    release_gl();
    QByteArray vert;
    const body::ProgramPrefixes prefixes{"feet_uv shader compile failure: ", "feet_uv shader compile failure: ",
                                         "feet_uv link failure: "};
    try {
        vert = body::shader_source("feet_uv.vert");
        program = body::build_program(vert, "feet_uv.frag", prefixes, false);
        program.cache_uniforms({"uTex", "uMask", "uViewport", "uPosPx", "uSizePx", "uIdleRotRad", "uIdleRotPivotPx",
                                "uShadowOffsetPx", "uBreathSigned", "uAmp", "uUpperWeight", "uLRBias", "uPadTopUvY",
                                "uShowPivot"});
        _build_quad();
    } catch (const std::exception& e) {
        log(std::string("[FeetUV] init error:\n ") + e.what());
        program.reset();
        return;
    }
    try {
        shadow_program = body::build_program(vert, "feet_uv_shadow.frag", prefixes, false);
        shadow_program.cache_uniforms({"uTex", "uMask", "uViewport", "uPosPx", "uSizePx", "uIdleRotRad",
                                       "uIdleRotPivotPx", "uShadowOffsetPx", "uBreathSigned", "uAmp", "uUpperWeight",
                                       "uLRBias", "uShadowStrength", "uShadowSoftness", "uPadTopUvY"});
    } catch (const std::exception& e) {
        // The feet still draw; only their shadow is off.
        log(std::string("[FeetUV] init error:\n ") + e.what());
        shadow_program.reset();
    }
}

bool FeetUVRenderer::release_gl() {
    tex.release();
    mask_tex.release();
    program.reset();
    shadow_program.reset();
    vao.reset();
    vbo.reset();
    return true;
}

// ---- per frame ---------------------------------------------------------------------------------

std::optional<body::Box> FeetUVRenderer::_compute_geometry() const {
    std::optional<double> bfx, bfy;
    if (anim_state && anim_state->has("body_fx") && anim_state->has("body_fy")) {
        bfx = anim_state->number("body_fx");
        bfy = anim_state->number("body_fy");
    }
    return body::feet_geometry(settings(), cfg(), viewport_wf, viewport_hf, bfx, bfy);
}

body::BreathUniforms FeetUVRenderer::_read_breath_uniforms() const {
    return body::feet_breath_uniforms(settings(), anim_state ? anim_state->number("breath_signed", 0.0) : 0.0);
}

void FeetUVRenderer::pre_draw(double) {
    const auto g = _compute_geometry();
    if (!g) return;
    const auto [px, py] = body::feet_pivot(settings(), *g);
    if (anim_state) anim_state->set("body_idle_rot_pivot_px", Vec2{px, py});
}

GLuint FeetUVRenderer::shadow_texture(TextureAttr attr, const std::string&) const {
    return attr == TextureAttr::HunterTex ? tex : 0;
}

// Both passes draw the same warped quad; they differ in program, offset, blending and a few
// uniforms of their own (`extra`).
void FeetUVRenderer::_draw_warp(const gl::Program& prog, const body::Box& g, bool has_mask, double shadow_dx, double shadow_dy,
                                const std::function<void(const body::UniformLoc&)>& extra) {
    const auto u = _read_breath_uniforms();
    const double pad = body::feet_pad_top_px(settings());
    gl::Funcs& f = gl::funcs();
    f.glUseProgram(prog);
    const body::UniformLoc loc = body::program_loc(prog);
    const double rot = anim_state ? anim_state->number("body_idle_rot_rad", 0.0) : 0.0;
    const body::WarpUniforms w{viewport_wf, viewport_hf, g, rot, body::idle_rot_pivot(anim_state, g.fx, g.fy, g.w, g.h),
                               {shadow_dx, shadow_dy}, {has_mask ? u.signed_breath : 0.0, u.amp, u.upper, u.lr}};
    body::set_warp_uniforms(loc, tex, has_mask ? mask_tex : tex, w);
    f.glUniform1f(loc("uPadTopUvY"), float(g.h > 0 ? pad / g.h : 0.0));
    extra(loc);
    body::draw_quad(vao, 2);
}

void FeetUVRenderer::draw(double) {
    if (!enabled || !program) return;
    if (!settings().enabled) return;
    const json& eff = feet_eff();
    if (!_ensure_texture(eff)) return;
    const bool has_mask = _ensure_mask(eff);
    const auto g = _compute_geometry();
    if (!g) return;
    const double show_pivot = settings().rot_pivot_debug() > 0.5 ? 1.0 : 0.0;

    body::picture_blend();
    _draw_warp(program, *g, has_mask, 0.0, 0.0,
               [&](const body::UniformLoc& loc) { gl::funcs().glUniform1f(loc("uShowPivot"), float(show_pivot)); });
    // Leave the frame's blending and no program bound for the next layer.
    body::frame_blend();
    gl::funcs().glUseProgram(0);
}

bool FeetUVRenderer::draw_shadow(double, const json& params, const std::string*) {
    if (!shadow_program) return true;
    if (!settings().enabled) return true;
    const json& eff = feet_eff();
    if (!_ensure_texture(eff)) return true;
    const auto g = _compute_geometry();
    if (!g) return true;
    const double strength = params.is_object() && params.contains("shadow_strength") ? cfg::param(params["shadow_strength"]) : 0.5;
    if (strength <= 0.0) return true;
    const double ms = settings().master_scale();
    auto par = [&](const char* k, double def) {
        return params.is_object() && params.contains(k) ? cfg::param(params[k]) : def;
    };
    const double opx = par("shadow_offset_x", 0.01) * g->w * ms;
    const double opy = par("shadow_offset_y", 0.003) * g->h * ms;
    const double soft = par("shadow_softness", 0.001) * ms;
    const double su = soft * g->w / std::max(g->w, 0.001);
    const double sv = soft * g->h / std::max(g->h, 0.001);
    const bool has_mask = _ensure_mask(eff);

    body::shadow_blend();
    _draw_warp(shadow_program, *g, has_mask, opx, opy, [&](const body::UniformLoc& loc) {
        gl::funcs().glUniform1f(loc("uShadowStrength"), float(strength));
        gl::funcs().glUniform2f(loc("uShadowSoftness"), float(su), float(sv));
    });
    // Leave the frame's blending and no program behind, as the body shadow does.
    body::frame_blend();
    gl::funcs().glUseProgram(0);
    return true;
}

}  // namespace osbn::anim
