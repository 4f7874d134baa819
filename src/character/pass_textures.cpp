// Egg-phase textures and masks; the user's variants.
#include "character/pass_context.h"
#include "character/variant_swap.h"

namespace osbn::character::detail {
namespace {

void set_texture(json& core, const std::string& target, const json& path) {
    auto it = core.find("textures");
    if (it == core.end() || !it->is_object()) core["textures"] = json::object();
    core["textures"][target] = path;
}

std::string text_of(const json& v, const char* what) {
    if (!v.is_string()) throw PassError(std::string(what) + " is not text: " + pyv::repr(v));
    return v.get<std::string>();
}

std::string root_of(const json& blk) {
    const json ar = cfg::get_or(blk, "asset_root", "");
    const std::string r = ar.is_string() ? ar.get<std::string>() : (ar.is_null() ? std::string() : pyv::str(ar));
    size_t a = 0, b = r.size();
    while (a < b && (r[a] == '/' || r[a] == '\\')) ++a;
    while (b > a && (r[b - 1] == '/' || r[b - 1] == '\\')) --b;
    return r.substr(a, b - a);
}

}  // namespace

void phase_egg_textures(PassCtx& c) {
    if (c.egg_phase.is_null()) return;
    const int64_t P = c.egg_phase.get<int64_t>();
    const std::string ps = std::to_string(P);
    std::vector<std::string> names;
    for (const auto& [name, blk] : c.effects().items()) names.push_back(name);
    for (const std::string& E : names) {
        const json blk = c.effects()[E];
        if (!blk.is_object()) continue;
        const json* vars = cfg::get(blk, "variants");
        if (!cfg::truthy(vars)) continue;
        if (!vars->is_array()) throw PassError("'variants' of " + E + " is not a list");
        const json* pv = nullptr;
        for (const json& v : *vars) {
            if (!v.is_object()) throw PassError(std::string("'") + v.type_name() + "' object has no attribute 'get'");
            const json ep = cfg::get_or(v, "egg_phase", 0);
            const int64_t n = (ep.is_null() || (ep.is_boolean() && !ep.get<bool>())) ? 0 : cfg::to_int(ep);
            if (n == P) {
                pv = &v;
                break;
            }
        }
        if (!pv) continue;
        const std::string root = root_of(blk);
        if (const json* t = cfg::get(*pv, "texture"); cfg::truthy(t)) {
            const std::string T = text_of(*t, "texture");
            const std::string full = path_join(c.char_dir, T);
            if (c.exists(full)) {
                set_texture(c.core, E, T);
                c.effects()[E]["texture"] = live_texture_path(cfg::get_or(blk, "asset_root", ""), T);
                c.log("[EggPhase] " + E + " texture -> phase_" + ps + " (" + T + ")");
            } else {
                c.log("[EggPhase] " + E + " phase " + ps + " skipped \u2014 texture missing: " + full);
            }
        }
        if (const json* m = cfg::get(*pv, "mask"); cfg::truthy(m)) {
            const std::string M = text_of(*m, "mask");
            const std::string full = root.empty() ? path_join(c.char_dir, M) : path_join(path_join(c.char_dir, root), M);
            if (c.exists(full)) {
                c.effects()[E]["mask"] = M;
                c.log("[EggPhase] " + E + " mask -> phase_" + ps + " (" + M + ")");
            } else {
                c.log("[EggPhase] " + E + " mask phase " + ps + " skipped \u2014 file missing: " + full);
            }
        }
        if (const json* i = cfg::get(*pv, "inside_texture"); cfg::truthy(i)) {
            const std::string I = text_of(*i, "inside_texture");
            const std::string full = path_join(c.char_dir, I);
            if (c.exists(full)) {
                c.effects()[E]["inside_texture"] = I;
                c.log("[EggPhase] " + E + " inside_texture -> phase_" + ps + " (" + I + ")");
            } else {
                c.effects()[E].erase("inside_texture");
                c.log("[EggPhase] " + E + " inside_texture phase " + ps + " missing: " + full + " \u2014 peek disabled");
            }
        }
    }
}

void phase_variants(PassCtx& c) {
    const json variants = cfg::get_or(c.user, "variants", json::object());
    if (!variants.is_object() || variants.empty()) return;

    // Slot -> owning effect: the last enabled effect declaring it, else the first.
    json table = json::object();
    for (const auto& [name, blk] : c.effects().items()) {
        if (!blk.is_object()) continue;
        const json* us = cfg::get(blk, "ui_slot");
        if (!cfg::truthy(us)) continue;
        const std::string s = pyv::str(*us);
        if (!table.contains(s) || cfg::truthy(cfg::get(blk, "enabled"))) table[s] = name;
    }
    const std::string fdir = form_dir(c.char_dir, c.player.form);

    for (const auto& [slot, vid] : variants.items()) {
        const json* owner_j = cfg::get(table, slot);
        if (!owner_j) continue;
        const std::string owner = owner_j->get<std::string>();
        const json oblk = c.effects()[owner];
        const json vlist = cfg::get_or(oblk, "variants", json::array());
        if (!vlist.is_array()) throw PassError("'variants' of " + owner + " is not a list");
        const json* var = nullptr;
        for (const json& v : vlist) {
            if (!v.is_object()) throw PassError(std::string("'") + v.type_name() + "' object has no attribute 'get'");
            const json* id = cfg::get(v, "id");
            if (id && pyv::deep_equal(*id, vid)) {
                var = &v;
                break;
            }
        }
        if (!var || var->empty()) continue;
        if (!c.unlocked(variant_level(*var))) continue;
        const std::string id = pyv::str(vid);
        const std::string head = "[Variant] " + owner + " -> " + id;

        if (const json* t = cfg::get(*var, "texture"); cfg::truthy(t)) {
            const std::string T = text_of(*t, "texture");
            const std::string full = path_join(fdir, T);
            if (c.exists(full)) {
                set_texture(c.core, owner, T);
                c.effects()[owner]["texture"] = live_texture_path(cfg::get_or(oblk, "asset_root", ""), T);
                c.dbg(head + " (" + T + ")");
            } else {
                c.dbg(head + " skipped \u2014 texture missing: " + full);
            }
        }
        if (const json* ts = cfg::get(*var, "textures"); ts && ts->is_object()) {
            for (const auto& [target, p] : ts->items()) {
                if (!cfg::truthy(p)) continue;
                const std::string path = text_of(p, "texture");
                const std::string full = path_join(fdir, path);
                if (!c.exists(full)) {
                    c.dbg(head + " multi-tex skipped \u2014 missing: " + full);
                    continue;
                }
                set_texture(c.core, target, p);
                json& fx = c.effects();
                if (auto it = fx.find(target); it != fx.end() && it->is_object())
                    (*it)["texture"] = live_texture_path(cfg::get_or(*it, "asset_root", ""), path);
                c.dbg(head + " -> " + target + " (" + path + ")");
            }
        }
        if (const json* ms = cfg::get(*var, "masks"); ms && ms->is_object()) {
            for (const auto& [target, p] : ms->items()) {
                if (!cfg::truthy(p)) continue;
                const std::string path = text_of(p, "mask");
                const std::string full = path_join(fdir, path);
                if (!c.exists(full)) {
                    c.dbg(head + " mask skipped \u2014 missing: " + full);
                    continue;
                }
                json& fx = c.effects();
                if (auto it = fx.find(target); it != fx.end() && it->is_object()) (*it)["mask"] = p;
                c.dbg(head + " -> " + target + " mask=(" + path + ")");
            }
        }
        for (const char* which : {"disables", "enables"}) {
            const json* list = cfg::get(*var, which);
            if (!list || !list->is_array()) continue;
            const bool on = std::string(which) == "enables";
            for (const json& n : *list) {
                if (!n.is_string()) continue;
                json& fx = c.effects();
                auto it = fx.find(n.get<std::string>());
                if (it == fx.end() || !it->is_object()) continue;
                (*it)["enabled"] = on;
                c.dbg(std::string("[Variant] ") + (on ? "enabled " : "disabled ") + n.get<std::string>() + " (variant=" + id + ")");
            }
        }
    }
}

}  // namespace osbn::character::detail
