#include "character/variant_swap.h"

#include <typeinfo>

#include "base/log.h"
#include "base/paths.h"
#include "assets/pak_loader.h"
#include "character/load_pass.h"
#include "base/config_values.h"
#include "character/pyvalue.h"

namespace osbn::character {

int64_t variant_level(const json& variant) { return cfg::to_int(cfg::get_or(variant, "level", 1)); }

namespace {

struct Decline {};

struct TypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool variant_has_switches(const json& v) {
    return cfg::truthy(cfg::get(v, "enables")) || cfg::truthy(cfg::get(v, "disables"));
}

const json* find_variant(const json& owner_blk, const json& id) {
    const json vars = cfg::get_or(owner_blk, "variants", json::array());
    const json* list = cfg::get(owner_blk, "variants");
    if (!list) return nullptr;
    if (!list->is_array()) throw TypeError(std::string("'") + vars.type_name() + "' variants cannot be walked");
    for (const json& v : *list) {
        if (!v.is_object()) continue;
        const json* vid = cfg::get(v, "id");
        if (vid && pyv::deep_equal(*vid, id)) return &v;
    }
    return nullptr;
}

}  // namespace

bool swap_variant(LoadHost& host, const std::string& slot, const std::string& vid) {
    LiveState& L = host.live();
    try {
        const JsonPtr cfg = L.hunter_cfg;
        if (!cfg || !cfg->is_object()) return false;
        const json* effects = cfg::get(*cfg, "effects");
        if (!effects || !effects->is_object()) return false;

        std::string owner;
        bool taken = false;
        for (const auto& [name, blk] : effects->items()) {
            if (!blk.is_object()) continue;
            const json* us = cfg::get(blk, "ui_slot");
            if (!us || !us->is_string() || us->get<std::string>() != slot) continue;
            if (!taken || cfg::truthy(cfg::get(blk, "enabled"))) {
                owner = name;
                taken = true;
            }
        }
        if (owner.empty()) return false;
        const json owner_blk = (*effects)[owner];
        const json* found = find_variant(owner_blk, vid);
        if (!found) return false;
        const json var = *found;

        const json pl = L.player_level;
        const int64_t player_level = cfg::truthy(pl) ? cfg::to_int(pl) : 1;
        int64_t level = 1;
        // A level the full pass cannot read either: let the full pass decide (and report it).
        if (!cfg::try_int(cfg::get_or(var, "level", 1), level)) return false;
        if (level > player_level) return false;
        if (variant_has_switches(var)) return false;

        try {
            if (L._user_data) {
                const json* vars = cfg::get(*L._user_data, "variants");
                if (vars && !vars->is_object()) return false;
                const json* prev = vars ? cfg::get(*vars, slot) : nullptr;
                if (cfg::truthy(prev) && !pyv::deep_equal(*prev, vid)) {
                    const json* pv = find_variant(owner_blk, *prev);
                    if (pv && variant_has_switches(*pv)) return false;
                }
            }
        } catch (const std::exception&) {
            return false;
        }

        const std::string fdir = paths::form_asset_dir(paths::int_char_dir(),
                                                        L.player_form.is_string() ? L.player_form.get<std::string>() : "");
        std::vector<JsonPtr> set{cfg};
        try {
            for (const JsonPtr& r : host.renderer_configs()) {
                if (!r || !r->is_object()) continue;
                if (std::find(set.begin(), set.end(), r) == set.end()) set.push_back(r);
            }
        } catch (const std::exception&) {
        }

        auto path_text = [](const json& p) -> const std::string* {
            if (!cfg::truthy(p)) return nullptr;
            if (!p.is_string()) throw TypeError("expected str, bytes or os.PathLike object, not " + std::string(p.type_name()));
            return &p.get_ref<const std::string&>();
        };
        auto apply_tex = [&](const std::string& target, const json& p) {
            const std::string* path = path_text(p);
            if (!path || !pak::exists(path_join(fdir, *path))) return false;
            for (const JsonPtr& c : set) {
                if (!c->contains("textures") || !(*c)["textures"].is_object()) (*c)["textures"] = json::object();
                (*c)["textures"][target] = *path;
                auto eit = c->find("effects");
                if (eit != c->end() && eit->is_object()) {
                    auto t = eit->find(target);
                    if (t != eit->end() && t->is_object())
                        (*t)["texture"] = live_texture_path(cfg::get_or(*t, "asset_root", ""), *path);
                }
            }
            return true;
        };
        auto apply_mask = [&](const std::string& target, const json& p) {
            const std::string* path = path_text(p);
            if (!path || !pak::exists(path_join(fdir, *path))) return false;
            for (const JsonPtr& c : set) {
                auto eit = c->find("effects");
                if (eit == c->end() || !eit->is_object()) continue;
                auto t = eit->find(target);
                if (t != eit->end() && t->is_object()) (*t)["mask"] = *path;
            }
            return true;
        };

        apply_tex(owner, cfg::get_or(var, "texture", nullptr));
        if (const json* ts = cfg::get(var, "textures"); ts && ts->is_object())
            for (const auto& [target, p] : ts->items()) apply_tex(target, p);
        if (const json* ms = cfg::get(var, "masks"); ms && ms->is_object())
            for (const auto& [target, p] : ms->items()) apply_mask(target, p);
        // The renderers' configuration was edited in place: they read their settings again.
        cfg::bump_revision();

        try {
            if (!L._user_data || !L._user_data->is_object() || L._user_data->empty())
                L._user_data = std::make_shared<json>(json::object());
            json& ud = *L._user_data;
            if (!ud.contains("variants") || !ud["variants"].is_object()) ud["variants"] = json::object();
            ud["variants"][slot] = vid;
        } catch (const std::exception&) {
        }
        return true;
    } catch (const std::exception& e) {
        const char* kind = dynamic_cast<const cfg::ValueError*>(&e) ? "ValueError" : "TypeError";
        osbn::log("[swap_variant] " + slot + "=" + vid + " fast path failed: " + kind + ": " + e.what() +
                  " \u2014 falling back");
        return false;
    }
}

}  // namespace osbn::character
