#pragma once
// The feet: drawn as a layer of their own with the body's breath warp, riding rigidly on the
// body's motion; they move the body's rock pivot to their ground line each frame and cast their
// own soft shadow.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "animations/body/body_quad.h"
#include "animations/body/feet_geometry.h"
#include "animations/general/gl_objects.h"
#include "animations/general/layer_renderer.h"
#include "animations/general/log_once.h"
#include "animations/general/texture_slot.h"

namespace osbn::anim {

class FeetUVRenderer : public LayerRenderer {
public:
    explicit FeetUVRenderer(const RendererArgs& args);
    ~FeetUVRenderer() override;

    const char* class_name() const override { return "FeetUVRenderer"; }

    void set_hunter_cfg(JsonPtr cfg) override;
    void initialize_gl() override;
    void resize_gl(int w, int h) override;
    bool release_gl() override;
    void invalidate_texture_cache() override;

    void pre_draw(double t) override;
    void draw(double t) override;
    bool draw_shadow(double t, const json& params, const std::string* source_key = nullptr) override;
    GLuint shadow_texture(TextureAttr attr, const std::string& key = {}) const override;

    std::optional<body::Box> _compute_geometry() const;
    body::BreathUniforms _read_breath_uniforms() const;
    std::optional<std::string> _resolve_texture_path(const json& eff);
    std::optional<std::string> _resolve_texture_path_uncached(const json& eff) const;
    std::optional<std::string> _resolve_mask_path(const json& eff);
    std::optional<std::string> _resolve_mask_path_uncached(const json& eff) const;
    bool _ensure_texture(const json& eff);
    bool _ensure_mask(const json& eff);
    // One texture role through its slot; a failed upload gives one "[FeetUV] <what> load failed" line.
    bool ensure_slot(TextureSlot& slot, const std::optional<std::string>& path, const char* what);

    double viewport_wf, viewport_hf;
    // Built apart: a broken shadow shader hides only the shadow.
    gl::Program program, shadow_program;
    gl::VertexArray vao;
    gl::Buffer vbo;
    TextureSlot tex{6};  // the feet picture, with variants parked for a swap back
    TextureSlot mask_tex{0};
    bool enabled = true;
    int texture_uploads = 0;  // counted for tests of the texture gate
    mutable int existence_tests = 0;

    // The settings of the current configuration revision (read on first use after a change).
    const body::FeetSettings& settings() const;
    // How often the settings were read (tests).
    uint64_t settings_reads() const { return settings_.reads(); }

private:
    const json& cfg() const;
    mutable cfg::ParamsCache<body::FeetSettings> settings_;
    const json& feet_eff() const;
    void _build_quad();
    void _draw_warp(const gl::Program& prog, const body::Box& g, bool has_mask,
                    double shadow_dx, double shadow_dy, const std::function<void(const body::UniformLoc&)>& extra);
    std::map<std::string, std::optional<std::string>> resolve_tex_cache_;
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> resolve_mask_cache_;
    LogOnce log_once_;
};

}  // namespace osbn::anim
