#pragma once
// The breathing body: draws the body texture through the mask-weighted breath warp and is the
// master of body motion. Before any layer draws it advances the breath clock and publishes the
// breath value; after the wing lift it publishes the body box, the idle rock and its pivot and
// the lagged walk signals, which every body-attached layer reads. It is a shadow source too.
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "animations/body/body_motion.h"
#include "animations/body/body_quad.h"
#include "animations/general/gl_objects.h"
#include "animations/general/layer_renderer.h"
#include "animations/general/log_once.h"
#include "animations/general/texture_slot.h"

namespace osbn::anim {

// The breathing effect's settings, turned into numbers once per configuration revision instead
// of being looked up every frame. A value that cannot be read keeps its error, which the
// operation using it raises, as a per-frame read would. `display` is not here: the frame lifts
// it for one frame, so it is read where it is used.
struct BreathingSettings {
    bool enabled = false, compute_only = false;
    body::Num master_scale;
    body::Crop crop;
    body::Pitch pitch;  // the head's params
    body::Num idle_rot_deg, idle_rot_period_s, idle_rot_strength;
    body::Num walk_body_lag_s, walk_body_yaw_lag_s, walk_body_shift_px, walk_drift_radius_px, rot_pivot_offset_y;
    cfg::Setting<body::BreathParams> breath;
    body::Num period_s, amplitude, upper_weight, left_right_bias, inhale_ratio, uv_padding;
    body::Num peek_period_s, peek_amplitude, rim_light;
    body::Num shoulder_l_x, shoulder_r_x, shoulder_y, shoulder_radius, shoulder_expand, shoulder_amp, shoulder_debug,
        shoulder_origin_out, shoulder_rot_deg;
    std::pair<std::string, std::string> paths;  // body and mask texture
    std::string inside_texture;
};

class BreathingUVRenderer : public LayerRenderer {
public:
    explicit BreathingUVRenderer(const RendererArgs& args);
    ~BreathingUVRenderer() override;

    const char* class_name() const override { return "BreathingUVRenderer"; }

    void set_hunter_cfg(JsonPtr cfg) override;
    void initialize_gl() override;
    void resize_gl(int w, int h) override;
    bool release_gl() override;
    void invalidate_texture_cache() override;
    bool reload_textures_if_needed(bool force) override;

    void pre_draw(double t) override;
    void publish_body_geom(double t) override;
    // The frame draws the body over what is already there (no clear).
    void draw(double t) override { draw_body(t, false); }
    void draw_body(double t, bool clear = true);

    std::optional<AnimMap> get_shadow_params(const std::string* source_key = nullptr) override;
    bool draw_shadow(double t, const json& shadow_params, const std::string* source_key = nullptr) override;
    GLuint shadow_texture(TextureAttr attr, const std::string& key = {}) const override;

    // Motion operations, also used by the draw and the shadow.
    double _compute_idle_rot_rad(double t);
    double _compute_walk_lagged_signal(double t);
    double _compute_walk_body_shift_px(double t);
    std::pair<double, double> _compute_walk_drift_px(double t);
    std::pair<std::string, std::string> _paths_from_cfg() const;
    void _rebuild_shader_if_needed(bool force = false);
    void _reload_textures_if_needed(bool force = false);

    // State read by other layers and by tests.
    std::string hunter_json_path;
    double viewport_wf, viewport_hf;
    // The picture program and the shadow program are built apart: a broken shadow shader
    // hides only the shadow.
    gl::Program program, shadow_program;
    gl::VertexArray vao;
    gl::Buffer vbo;
    TextureSlot hunter_tex{6};  // the body picture, with variants parked for a swap back
    TextureSlot mask_tex{0};
    gl::Texture inside_tex;
    std::optional<std::pair<std::string, std::string>> _last_tex_paths;
    std::optional<std::string> _last_inside_path;
    bool _last_shader_built = false;
    double _live_t = 0.0, _live_period = 4.2, _live_amp = 1.0, _live_upper = 0.75, _live_lr_bias = 0.03;
    double _live_inhale_ratio = 0.35, _live_uv_padding = 0.0;
    double _live_draw_w = 500.0, _live_draw_h = 1400.0, _live_fx = 0.0, _live_fy = 0.0;
    bool _has_drawn = false;  // the body got past its early exits since the GL objects exist
    body::BreathClock breath;
    body::WalkHistory walk;
    // Counters for tests of the texture gate.
    int texture_uploads = 0;

    // The settings of the current configuration revision (read on first use after a change).
    const BreathingSettings& settings() const;
    // How often the settings were read (tests).
    uint64_t settings_reads() const { return settings_.reads(); }

private:
    const json& cfg() const;
    BreathingSettings read_settings(const json& c) const;
    mutable cfg::ParamsCache<BreathingSettings> settings_;
    void _build_quad();
    void _set_lean_uniforms(const body::UniformLoc& loc);
    gl::Texture load_png(const std::string& path);
    TextureSlot::Upload upload_;
    body::Box placement(double t);

    LogOnce log_once_;
};

}  // namespace osbn::anim
