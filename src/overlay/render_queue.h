#pragma once
// The frame's render queue: what is drawn, in which z order, and under which stencil settings.
// Pure functions of the live configuration, the registry and the animation state, so the rules
// can be checked without a GL context.
#include <QOpenGLFunctions_3_3_Core>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "animations/general/anim_state.h"
#include "animations/general/layer_renderer.h"

namespace osbn::overlay {

struct QueueEntry {
    double z = 0;
    std::string name;
    std::string type;  // fixed, fixed_masked, free, weapon_shadow, fragment_behind/front, fancy, ...
    anim::LayerRenderer* renderer = nullptr;
    std::string shadow_key;  // weapon_shadow
    const json* config = nullptr;  // fancy
    int index = -1;                // fancy: position in the running spell list
};

// A running spell as the queue sees it.
struct QueuedSpell {
    std::string name;
    anim::LayerRenderer* renderer = nullptr;
    const json* config = nullptr;
};

// Entry names drawn as shadows.
bool is_shadow_name(const std::string& name);

// Builds the queue in append order (shadows, layer entries in effect order, spells). Counts
// `skip_shadow_frames` down by one when it is above 0 and then queues no shadows.
std::vector<QueueEntry> build_render_queue(const json& effects, const anim::LayerRegistry& registry,
                                           const anim::AnimState& anim, const std::vector<QueuedSpell>& spells,
                                           int& skip_shadow_frames);
// Stable ascending sort by z.
void sort_render_queue(std::vector<QueueEntry>& queue);

// GL state changes around one entry's draw.
struct StencilStep {
    std::optional<bool> stencil_test;                          // enable / disable
    std::optional<GLuint> write_mask;                          // glStencilMask
    std::optional<std::tuple<GLenum, GLint, GLuint>> func;     // glStencilFunc
    std::optional<std::tuple<GLenum, GLenum, GLenum>> op;      // glStencilOp
    std::optional<bool> alpha_write;                           // colour mask alpha
    bool operator==(const StencilStep&) const = default;
};

enum class DrawCall { None, Draw, DrawNamed, DrawInstance };

struct EntryPlan {
    StencilStep before;
    std::string draw_pass;  // set_draw_pass before the draw ("behind"/"front"), empty for none
    DrawCall draw = DrawCall::None;
    StencilStep after;
};

// What the draw pass does for `e`: stencil settings before and after, and which call draws it.
// `effects` decides the debug_force of blade entries; `anim` their blade_state.
EntryPlan plan_entry(const QueueEntry& e, const json& effects, const anim::AnimState& anim);

}  // namespace osbn::overlay
