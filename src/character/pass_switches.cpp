// Stale settings with the write-back, effect switches, badge and banner.
#include <QFileInfo>

#include <algorithm>
#include <set>

#include "character/pass_context.h"

namespace osbn::character::detail {
namespace {

const std::set<std::string>& non_param_keys() {
    static const std::set<std::string> keys = {"loadout",        "variants",       "badge",          "banner",
                                               "background_color", "wallpaper_mode", "efficient_mode", "solid_background",
                                               "char_id",        "data"};
    return keys;
}

bool toggle_is_one(const json* t) {
    if (!t) return false;
    if (t->is_boolean()) return t->get<bool>();
    if (t->is_number()) return cfg::to_float(*t) == 1.0;
    return false;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return s;
}

bool is_text(const json* v, const char* equal_to = nullptr) {
    if (!v || !v->is_string()) return false;
    return !equal_to || v->get<std::string>() == equal_to;
}
bool nonempty_text(const json* v) { return v && v->is_string() && !v->get<std::string>().empty(); }
// A usable picture pick: non-empty text other than "none".
bool picture(const json* v) { return nonempty_text(v) && v->get<std::string>() != "none"; }
bool gone_from_disk(const std::string& p) { return is_absolute_path(p) && !QFileInfo::exists(QString::fromStdString(p)); }

struct Tiles {
    int64_t plvl = 1;
    // Whether pick `fn` is locked for the player's level by the level table `il`.
    bool locked(const json& il_raw, const json* fn) const {
        if (!cfg::truthy(fn) || is_text(fn, "none")) return false;
        const json il = cfg::truthy(il_raw) ? il_raw : json::object();
        if (!il.is_object()) throw PassError(std::string("'") + il.type_name() + "' object has no attribute 'items'");
        std::string name = pyv::str(*fn);
        const size_t cut = name.find_last_of("/\\");
        if (cut != std::string::npos) name = name.substr(cut + 1);
        name = lower(name);
        json need = 1;
        for (const auto& [k, v] : il.items())
            if (lower(k) == name) need = v;
        int64_t req = 1;
        if (!cfg::try_int(need, req)) return false;
        return plvl < req;
    }
};

// An effect block by name: nullptr when missing; throws when set but not an object.
json* effect_block_strict(json& effects, const char* name) {
    auto it = effects.find(name);
    if (it == effects.end() || !cfg::truthy(*it)) return nullptr;
    if (!it->is_object()) throw PassError(std::string("'") + it->type_name() + "' object has no attribute 'get'");
    return &*it;
}
json* effect_object(json& effects, const char* name) {
    auto it = effects.find(name);
    return (it != effects.end() && it->is_object()) ? &*it : nullptr;
}

void compose_badge(json& effects, json& user, const Tiles& t) {
    auto bit = user.find("badge");
    if (bit == user.end() || !bit->is_object()) return;
    json& bsel = *bit;
    json levels = json::object();
    if (json* bb = effect_block_strict(effects, "badge_base")) levels = cfg::get_or(*bb, "item_levels", json::object());
    if (t.locked(levels, cfg::get(bsel, "frame"))) bsel["frame"] = "none";
    if (t.locked(levels, cfg::get(bsel, "content"))) bsel["content"] = "none";
    const json frame = cfg::get_or(bsel, "frame", nullptr);
    const json content = cfg::get_or(bsel, "content", nullptr);
    json* bb = effect_object(effects, "badge_base");
    json* ub = effect_object(effects, "badge_inner");
    if (bb && !frame.is_null()) {
        if (is_text(&frame, "none")) {
            (*bb)["enabled"] = false;
            if (ub) (*ub)["enabled"] = false;
        } else if (nonempty_text(&frame)) {
            (*bb)["enabled"] = true;
            (*bb)["texture_source"] = frame;
        }
    }
    if (ub) {
        if (!is_text(&frame, "none") && picture(&content)) {
            std::string tex = content.get<std::string>();
            if (gone_from_disk(tex)) tex = "badges/badge.png";
            (*ub)["enabled"] = true;
            (*ub)["texture_source"] = tex;
        } else {
            (*ub)["enabled"] = false;
        }
    }
}

void compose_banner(json& effects, json& user, const Tiles& t) {
    auto bit = user.find("banner");
    if (bit == user.end() || !bit->is_object()) return;
    json& ban = *bit;
    json cfg = json::object();
    if (json* b = effect_block_strict(effects, "banner_base")) cfg = *b;
    const json levels = cfg::truthy(cfg::get(cfg, "item_levels")) ? cfg["item_levels"] : json::object();
    if (t.locked(levels, cfg::get(ban, "frame"))) ban["frame"] = "none";
    if (t.locked(levels, cfg::get(ban, "content"))) ban["content"] = "none";
    if (t.locked(levels, cfg::get(ban, "base"))) ban["base"] = "none";
    int64_t cbl = 1;
    if (const json* v = cfg::get(cfg, "custom_banner_level"); cfg::truthy(v) && !cfg::try_int(*v, cbl)) cbl = 1;
    if (t.plvl < cbl) {
        const json* cu = cfg::get(ban, "custom");
        if (cu && !cu->is_null() && !is_text(cu, "") && !is_text(cu, "none")) ban["custom"] = "none";
    }
    const json frame = cfg::get_or(ban, "frame", nullptr);
    const json base = cfg::get_or(ban, "base", nullptr);
    const json content = cfg::get_or(ban, "content", nullptr);
    const json custom = cfg::get_or(ban, "custom", nullptr);
    json inner;  // none
    if (picture(&custom) && !gone_from_disk(custom.get<std::string>())) inner = custom;
    else if (picture(&content)) inner = content;

    const bool off = is_text(&frame, "none");
    if (json* inner_fx = effect_object(effects, "user_banner_inner")) {
        json* post = effect_object(effects, "banner_base");
        json* frm = effect_object(effects, "user_banner");
        if (post && !frame.is_null()) {
            if (off) (*post)["enabled"] = false;
            else if (nonempty_text(&frame)) {
                (*post)["enabled"] = true;
                (*post)["texture_source"] = frame;
            }
        }
        if (frm) {
            (*frm)["enabled"] = !off;
            if (!off && picture(&base)) (*frm)["texture_source"] = base;
        }
        inner_fx = effect_object(effects, "user_banner_inner");
        if (!off && !inner.is_null()) {
            (*inner_fx)["enabled"] = true;
            (*inner_fx)["texture_source"] = inner;
        } else {
            (*inner_fx)["enabled"] = false;
        }
    } else {
        json* bb = effect_object(effects, "banner_base");
        json* ub = effect_object(effects, "user_banner");
        if (bb && !frame.is_null()) {
            if (off) {
                (*bb)["enabled"] = false;
                if (ub) (*ub)["enabled"] = false;
            } else if (nonempty_text(&frame)) {
                (*bb)["enabled"] = true;
                (*bb)["texture_source"] = frame;
            }
        }
        if (ub) {
            if (!off && !inner.is_null()) {
                (*ub)["enabled"] = true;
                (*ub)["texture_source"] = inner;
            } else {
                (*ub)["enabled"] = false;
            }
        }
    }
}

}  // namespace

void phase_stale(PassCtx& c) {
    std::vector<std::string> stale;
    for (const auto& [k, v] : c.user.items()) {
        if (c.exposed_map.contains(k) || non_param_keys().count(k) || pyv::starts_with(k, "__toggle_")) continue;
        stale.push_back(k);
    }
    for (const std::string& k : stale) {
        c.log("[Engine] Removing stale setting: " + k);
        c.user.erase(k);
    }
    const bool swap = c.flags.swap_in_progress || c.flags.post_swap_pending;
    if (!c.preview && !swap && !c.flags.initial_boot) {
        json wb = c.user;
        for (const auto& [k, v] : c.stored.items()) wb[k] = v;
        c.out.write_back = std::move(wb);
    }
}

void phase_switches(PassCtx& c) {
    if (const json* e = cfg::get(c.core, "effects"); e && !e->is_object())
        throw PassError(std::string("'") + (e->is_null() ? "NoneType" : e->type_name()) + "' object has no attribute 'items'");
    json& effects = c.effects();
    for (auto& [name, blk] : effects.items()) {
        if (!blk.is_object()) continue;
        const json params = cfg::get_or(blk, "params", json::object());
        if (!params.is_object()) continue;
        const json* v = cfg::get(params, "enabled");
        if (v && (v->is_number() || v->is_boolean())) blk["enabled"] = cfg::to_float(*v) >= 0.5;
    }
    std::vector<std::string> drop;
    for (const auto& [key, value] : c.user.items()) {
        if (pyv::starts_with(key, "__sub_toggle_")) {
            drop.push_back(key);
            continue;
        }
        if (!pyv::starts_with(key, "__toggle_")) continue;
        auto it = effects.find(key.substr(9));
        if (it != effects.end() && it->is_object() && toggle_is_one(cfg::get(*it, "-toggle"))) {
            if (cfg::truthy(cfg::get(*it, "freeze_only"))) {
                (*it)["_anim_frozen"] = !cfg::truthy(value);
                (*it)["enabled"] = true;
            } else {
                (*it)["enabled"] = cfg::truthy(value);
            }
        } else {
            drop.push_back(key);
        }
    }
    for (const std::string& k : drop) c.user.erase(k);
}

void phase_badge_banner(PassCtx& c) {
    try {
        Tiles t;
        t.plvl = cfg::truthy(c.player.level) ? cfg::to_int(c.player.level) : 1;
        json& effects = c.effects();
        compose_badge(effects, c.user, t);
        compose_banner(effects, c.user, t);
    } catch (const std::exception& e) {
        c.log(std::string("[Overlay] Banner/badge selection apply failed (non-fatal): ") + e.what());
    }
}

}  // namespace osbn::character::detail
