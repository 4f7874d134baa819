#include "overlay/render_queue.h"

#include "base/config_values.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace osbn::overlay {

bool is_shadow_name(const std::string& name) { return name == "shadows" || name == "cape_shadow"; }

namespace {

QueueEntry entry(double z, std::string name, std::string type, anim::LayerRenderer* r, std::string shadow_key = {}) {
    QueueEntry e;
    e.z = z;
    e.name = std::move(name);
    e.type = std::move(type);
    e.renderer = r;
    e.shadow_key = std::move(shadow_key);
    return e;
}

const json& empty_obj() {
    static const json e = json::object();
    return e;
}

const json& effect(const json& effects, const std::string& name) {
    const json* b = cfg::get(effects, name);
    return (b && b->is_object()) ? *b : empty_obj();
}

bool enabled(const json& block) { return cfg::truthy(cfg::get(block, "enabled")); }

std::string text_of(const json& block, const std::string& key) {
    const json* v = cfg::get(block, key);
    return (v && v->is_string()) ? v->get<std::string>() : std::string();
}

// z of an effect block: its `z` as a number, `fallback` when absent or not numeric.
double z_of(const json& block, double fallback) { return cfg::number_at(block, "z", fallback); }

// prop_in_front of the owner of a prop effect (the effect named by pos_offset_from, else itself).
double prop_in_front(const json& effects, const json& block) {
    const json* owner = &block;
    if (const std::string from = text_of(block, "pos_offset_from"); !from.empty()) owner = &effect(effects, from);
    const json* params = cfg::get(*owner, "params");
    return params ? cfg::number_at(*params, "prop_in_front", 0.0) : 0.0;
}

}  // namespace

std::vector<QueueEntry> build_render_queue(const json& effects_in, const anim::LayerRegistry& registry,
                                           const anim::AnimState& anim, const std::vector<QueuedSpell>& spells,
                                           int& skip_shadow_frames) {
    const json& effects = effects_in.is_object() ? effects_in : empty_obj();
    std::vector<QueueEntry> q;
    std::set<std::string> seen;

    // 1. Shadows.
    if (skip_shadow_frames > 0) {
        --skip_shadow_frames;
    } else if (anim::LayerRenderer* sh = registry.get("shadows")) {
        q.push_back(entry(8, "shadows", "fixed", sh));
        seen.insert("shadows");
        for (const auto& [w, c] : effects.items()) {
            if (!c.is_object() || !enabled(c) || !c.contains("shadow_for")) continue;
            const std::string target_name = text_of(c, "shadow_for");
            const json& target = effect(effects, target_name);
            if (cfg::truthy(cfg::get(target, "compute_only"))) continue;
            if (!enabled(target)) {
                std::string layer = text_of(target, "layer");
                if (layer.empty()) layer = target_name;
                bool used = false;
                for (const auto& [n, b] : effects.items()) {
                    if (b.is_object() && enabled(b) && (n == layer || text_of(b, "layer") == layer)) {
                        used = true;
                        break;
                    }
                }
                if (!used) continue;
            }
            double z = z_of(c, 8);
            if (cfg::truthy(cfg::get(c, "prop"))) {
                if (prop_in_front(effects, target) > 0.5) z += 30;
            }
            q.push_back(entry(z, w, "weapon_shadow", sh, w));
        }
    }

    // 2. Layers.
    for (const auto& [n, c] : effects.items()) {
        if (!c.is_object() || !enabled(c)) continue;
        std::string k = text_of(c, "layer");
        if (!registry.has(k)) k = n;
        if (!registry.has(k)) continue;
        if (!seen.insert(k).second) continue;
        double z = z_of(c, 15);
        if (const json* zf = cfg::get(c, "z_from"); cfg::truthy(zf) && zf->is_string()) {
            const json* src = cfg::get(effects, zf->get<std::string>());
            const json* sz = src && src->is_object() ? cfg::get(*src, "z") : nullptr;
            if (sz && !sz->is_null()) {
                const double base = cfg::number_or(sz, NAN);
                const double off = cfg::number_at(c, "z_offset", -1);
                if (!std::isnan(base) && !std::isnan(off)) z = base + off;
            }
        }
        if (k == "antenna_tip_l_glue" || k == "antenna_tip_r_glue" || k == "antenna_base_l_glue" ||
            k == "antenna_base_r_glue") {
            const int g = static_cast<int>(anim.number("groom_antenna", 0.0));
            const double groom = anim.number("groom", 0.0);
            if (g != 0 && groom > 0.05) {
                const bool right = k.find("_r_glue") != std::string::npos ||
                                   (k.size() >= 2 && k.compare(k.size() - 2, 2, "_r") == 0);
                const int side = right ? 2 : 1;
                if (g == side) z = k.find("tip") != std::string::npos ? 7 : 6;
            }
        }
        if (cfg::truthy(cfg::get(c, "prop")) && prop_in_front(effects, c) > 0.5) z += 30;
        anim::LayerRenderer* r = registry.get(k);
        if (k == "spell_fragment") {
            q.push_back(entry(9, "spell_fragment_behind", "fragment_behind", r));
            q.push_back(entry(z, "spell_fragment_front", "fragment_front", r));
        } else {
            std::string type = "fixed";
            if (const json* rt = cfg::get(c, "render_type"); rt && !rt->is_null())
                type = rt->is_string() ? rt->get<std::string>() : std::string("?");
            q.push_back(entry(z, k, type, r));
        }
    }

    // 3. Spell instances.
    for (size_t i = 0; i < spells.size(); ++i) {
        const json& cfg = spells[i].config ? *spells[i].config : empty_obj();
        QueueEntry e = entry(cfg::number_at(cfg, "layer", 30), spells[i].name, "fancy", spells[i].renderer);
        e.config = spells[i].config;
        e.index = static_cast<int>(i);
        q.push_back(std::move(e));
    }
    return q;
}

void sort_render_queue(std::vector<QueueEntry>& queue) {
    std::stable_sort(queue.begin(), queue.end(), [](const QueueEntry& a, const QueueEntry& b) { return a.z < b.z; });
}

EntryPlan plan_entry(const QueueEntry& e, const json& effects, const anim::AnimState& anim) {
    using Func = std::tuple<GLenum, GLint, GLuint>;
    using Op = std::tuple<GLenum, GLenum, GLenum>;
    const Func always{GL_ALWAYS, 1, 255};
    const Op keep{GL_KEEP, GL_KEEP, GL_KEEP};
    const Op mark{GL_KEEP, GL_KEEP, GL_REPLACE};
    EntryPlan p;
    const bool shadow_row = is_shadow_name(e.name);
    if (shadow_row || e.type == "weapon_shadow") {
        p.before.write_mask = 255;
        p.before.func = always;
        p.before.op = keep;
        p.draw = shadow_row ? DrawCall::Draw : DrawCall::DrawNamed;
        p.after.func = always;
        p.after.op = mark;
        p.after.write_mask = 255;
    } else if (e.type == "fixed_masked") {
        p.before.func = always;
        p.before.op = mark;
        p.before.alpha_write = false;
        p.draw = DrawCall::Draw;
        p.after.alpha_write = true;
    } else if (e.type == "fixed") {
        p.before.func = always;
        p.before.op = mark;
        p.draw = DrawCall::Draw;
        if (e.name == "blade_lightning") {
            const json* block = cfg::get(effects, e.name);
            const bool force = block && cfg::truthy(cfg::get(*block, "debug_force"));
            if (anim.text("blade_state", "wait") == "wait" && !force) p.draw = DrawCall::None;
        }
    } else if (e.type == "free") {
        p.before.stencil_test = false;
        p.draw = DrawCall::Draw;
        p.after.stencil_test = true;
    } else if (e.type == "fragment_behind") {
        p.before.func = Func{GL_NOTEQUAL, 1, 255};
        p.before.op = keep;
        p.draw_pass = "behind";
        p.draw = DrawCall::Draw;
    } else if (e.type == "fragment_front") {
        p.before.func = always;
        p.before.op = keep;
        p.draw_pass = "front";
        p.draw = DrawCall::Draw;
    } else if (e.type == "fancy") {
        p.before.func = always;
        p.before.op = mark;
        p.draw = DrawCall::DrawInstance;
    }
    return p;
}

}  // namespace osbn::overlay
