#pragma once
// The layer renderer interface: what the overlay host, the frame pipeline, the shadow caster,
// the hot swap and the other renderers call on any layer renderer, and the registry that maps
// layer names to renderers.
//
// Conventions every renderer kind follows:
//  - The constructor takes RendererArgs and must not touch GL (no context is current while the
//    host builds renderers). It starts with an anim_state of its own; the host replaces it with
//    the shared one.
//  - GL objects are created in initialize_gl() and freed in release_gl()/cleanup(), always with
//    the overlay's context current on the GUI thread. Hold them in the handles of gl_objects.h:
//    they free themselves when the renderer goes, and forget their names when their context is
//    gone, so a renderer needs no context bookkeeping of its own.
//  - set_hunter_cfg() only stores the (master-scaled, shared) configuration; use it from the
//    next update and draw. It may come before initialize_gl().
//  - Optional members have do-nothing defaults. Where a caller's behaviour depends on whether a
//    renderer offers a member, the default reports "not offered": release_gl(),
//    reload_textures_if_needed(), release_textures() and draw_shadow() return false, and
//    get_shadow_params() returns nullopt. Override them to return true / a record.
//  - GL state: leave blend function/equation, the bound program, VAO and textures as the frame
//    expects (SRC_ALPHA, ONE_MINUS_SRC_ALPHA, FUNC_ADD, nothing bound). The frame resets blend
//    state and program before every layer anyway, but other layers' shadow passes do not.
//  - Per-frame failures: log once per cause (see LogOnce), never every frame; a failing
//    optional program (shadow, glow) disables only itself.
#include <QOpenGLFunctions_3_3_Core>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "animations/general/anim_state.h"
#include "base/json_io.h"

namespace osbn::anim {

using osbn::json;
// The master-scaled live configuration. One object is handed to every renderer; the frame
// lifts its `display` box in place for one frame, so renderers must not cache derived copies
// of `display` across frames.
using JsonPtr = std::shared_ptr<json>;

// Construction arguments of every renderer kind.
struct RendererArgs {
    std::string hunter_dir;        // asset folder of the active character's form
    std::string hunter_json_path;  // core definition path (the breathing renderer reads it)
    int viewport_w = 1200;         // canvas size, WIN_WIDTH x WIN_HEIGHT
    int viewport_h = 2600;
    std::string effect_key = "shadows";  // the shadow caster's effect key
};

class LayerRenderer;
using RendererPtr = std::shared_ptr<LayerRenderer>;

// Insertion-ordered map layer name -> renderer, at most one renderer per name. The host owns
// the renderers through it; renderers keep a pointer to the registry (set_registry) and look
// others up by name, always tolerating an absent entry.
class LayerRegistry {
public:
    LayerRenderer* get(const std::string& name) const;  // nullptr when absent
    RendererPtr shared(const std::string& name) const;
    bool has(const std::string& name) const { return index_.count(name) != 0; }
    // Adds at the end, or replaces the renderer of an existing name in place.
    void add(const std::string& name, RendererPtr r);
    void remove(const std::string& name);
    void clear();
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<std::pair<std::string, RendererPtr>>& entries() const { return entries_; }
    std::vector<std::string> names() const;

private:
    std::vector<std::pair<std::string, RendererPtr>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

// Tables of live poses shared across one family of renderers (the host installs one table per
// family): `_live` of the held props (and the capes' live warps), `_effect_live` of the hands.
// Keyed by effect name; each pose is a map of numbers and pairs.
enum class LiveTableKind { Live, EffectLive };
using LiveTablePtr = std::shared_ptr<AnimMap>;

// Textures a shadow caster may borrow from a source renderer.
enum class TextureAttr {
    HunterTex,  // the layer's main texture
    BodyTex,    // the body texture a cape samples
    Capes,      // cape-family panel texture by record name
    Hair,       // hair panel texture by record name
    Hairs,      // back-hair panel texture by record name
    Textures,   // prop / hand / bee piece texture by effect key
};

// What a linked renderer is to the renderer that holds the link.
enum class LinkRole {
    Head,           // the head it rides
    Cape,           // the cape it sits on
    Axe,            // the held prop it follows
    Arm,            // an arm it hangs from (key: the arm's layer name)
    Hand,           // the hand it squeezes with
    BodySource,     // the body picture it samples (the breathing body or a stand-in)
    ParentAbdomen,  // the abdomen it moves with
    ParentAntenna,  // the antenna base it grows from
    CloneSource,    // the renderer it copies
};

class LayerRenderer {
public:
    explicit LayerRenderer(const RendererArgs& args);
    virtual ~LayerRenderer();
    LayerRenderer(const LayerRenderer&) = delete;
    LayerRenderer& operator=(const LayerRenderer&) = delete;

    // Class name for log lines ("BreathingUVRenderer").
    virtual const char* class_name() const = 0;

    // ---- identity and configuration ----
    virtual void set_layer_name(const std::string& name) { layer_name_ = name; }
    const std::string& layer_name() const { return layer_name_; }
    const std::string& hunter_dir() const { return args_.hunter_dir; }
    const RendererArgs& args() const { return args_; }
    int viewport_w() const { return viewport_w_; }
    int viewport_h() const { return viewport_h_; }

    // The shared animation state (the host replaces this renderer's own map with it).
    AnimStatePtr anim_state;

    virtual void set_hunter_cfg(JsonPtr cfg) { hunter_cfg_ = std::move(cfg); }
    // nullptr until a configuration arrived.
    const JsonPtr& hunter_cfg() const { return hunter_cfg_; }

    // ---- links (made by the host's wiring; each call replaces what was held) ----
    virtual void set_registry(const LayerRegistry* /*registry*/) {}
    // One link step: `other` is this renderer's `role`; `key` tells several links of one role
    // apart (the arms: "arm_l", "arm_r", "hand"). A kind keeps the roles it uses and ignores
    // the rest.
    virtual void link(LinkRole /*role*/, LayerRenderer* /*other*/, const std::string& /*key*/ = {}) {}
    // Shared live-pose tables: nullptr / false when the renderer has no such table.
    virtual LiveTablePtr live_table(LiveTableKind /*kind*/) const { return nullptr; }
    virtual bool set_live_table(LiveTableKind /*kind*/, LiveTablePtr /*table*/) { return false; }

    // ---- GL lifecycle (context current) ----
    virtual void initialize_gl() = 0;
    virtual void resize_gl(int /*w*/, int /*h*/) {}
    // Frees the renderer's GL objects; returns false when the renderer offers no release_gl
    // (callers then try cleanup()).
    virtual bool release_gl() { return false; }
    virtual void cleanup() {}
    // Drops cached/parked textures so they upload again (mipmap mode changed).
    virtual void invalidate_texture_cache() {}
    // Brings textures in line with the configuration (force: reload all). False = not offered.
    virtual bool reload_textures_if_needed(bool /*force*/) { return false; }
    // Frees textures of an idle layer. False = not offered.
    virtual bool release_textures() { return false; }
    // The renderer's own texture reload; does nothing while the host holds reloads off (during
    // GL initialisation). Kinds that reload through it override do_reload_textures().
    void reload_textures(bool force = false);
    void hold_texture_reload(bool held) { reload_held_ = held; }
    bool texture_reload_held() const { return reload_held_; }
    // Last sweep of the hot swap: release_gl() (or cleanup() where it is not offered), then the
    // names whose deletion waited for this context. Destroying the renderer frees the rest (its
    // handles). Needs the context current.
    virtual void purge_gl();

    // ---- per frame (context current) ----
    virtual void pre_draw(double /*t*/) {}
    virtual void publish_body_geom(double /*t*/) {}
    virtual void draw(double t) = 0;
    virtual void draw_named(const std::string& /*shadow_key*/, double /*t*/) {}
    virtual void set_draw_pass(const std::string& /*pass_name*/) {}

    // ---- shadow source contract ----
    // The source record of this frame (one record, or record name -> record map for the
    // multi-record sources). nullopt = not a shadow source.
    virtual std::optional<AnimMap> get_shadow_params(const std::string* /*source_key*/ = nullptr) {
        return std::nullopt;
    }
    // Draws this layer's own silhouette; false = not offered (the caster draws it itself).
    virtual bool draw_shadow(double /*t*/, const json& /*shadow_params*/,
                             const std::string* /*source_key*/ = nullptr) {
        return false;
    }
    // A texture the caster may borrow (0 = none / not yet loaded).
    virtual GLuint shadow_texture(TextureAttr /*attr*/, const std::string& /*key*/ = {}) const { return 0; }

    // ---- spells and hotkeys ----
    virtual void trigger(const std::string& /*effect_name*/) {}
    virtual void set_loop(bool /*enabled*/, const std::string& /*effect_name*/) {}
    virtual void update_state(const json& /*cfg*/) {}
    virtual void start(double /*duration*/) {}
    // A spell instance's draw: true once the instance has finished. Layers never finish.
    virtual bool draw_instance(double t) {
        draw(t);
        return false;
    }
    // Set by the frame once a spell instance's initialize_gl() ran.
    bool gl_initialized = false;

protected:
    // Viewport size as given at construction; resize_gl overrides may update it.
    void set_viewport(int w, int h) {
        viewport_w_ = w;
        viewport_h_ = h;
    }
    virtual void do_reload_textures(bool /*force*/) {}
    // Stores the configuration, or an empty object when it is missing, not an object or empty.
    void keep_cfg_object(JsonPtr cfg);

    JsonPtr hunter_cfg_;

private:
    RendererArgs args_;
    std::string layer_name_;
    int viewport_w_;
    int viewport_h_;
    bool reload_held_ = false;
};

}  // namespace osbn::anim
