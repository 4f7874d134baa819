// Loadout: slot resolution with forcing and fallbacks, parent and child slots, consequences.
#include <set>

#include "character/pass_context.h"

namespace osbn::character::detail {
namespace {

struct Slot {
    std::string name;
    std::vector<std::string> options;
};

std::string slot_name(const json& v) {
    if (v.is_array() || v.is_object()) throw PassError(std::string("unhashable type: '") + (v.is_array() ? "list" : "dict") + "'");
    return pyv::str(v);
}

// The effect block of option `name` (options are always objects).
json& block(PassCtx& c, const std::string& name) { return c.effects()[name]; }

int64_t option_level(PassCtx& c, const std::string& name) { return cfg::to_int(cfg::get_or(block(c, name), "level", 1)); }

bool is_none_option(PassCtx& c, const std::string& name) { return cfg::truthy(cfg::get(block(c, name), "none")); }

std::vector<std::string> names_of(const json& list, const char* what) {
    std::vector<std::string> out;
    if (list.is_null() || list.is_number() || list.is_boolean())
        throw PassError(std::string("'") + (list.is_null() ? "NoneType" : list.type_name()) + "' object is not iterable (" + what + ")");
    if (list.is_string()) {
        for (char ch : list.get<std::string>()) out.emplace_back(1, ch);
    } else if (list.is_object()) {
        for (const auto& [k, v] : list.items()) out.push_back(k);
    } else {
        for (const json& n : list)
            if (n.is_string()) out.push_back(n.get<std::string>());
            else if (n.is_array() || n.is_object()) throw PassError("unhashable type in " + std::string(what));
    }
    return out;
}

void set_texture(json& core, const std::string& target, const json& path) {
    auto it = core.find("textures");
    if (it == core.end() || !it->is_object()) core["textures"] = json::object();
    core["textures"][target] = path;
}

// The winner's disables, enables and forced variants.
void consequences(PassCtx& c, const std::string& w) {
    const json blk = cfg::get_or(c.effects(), w, json::object());
    for (const std::string& n : names_of(cfg::get_or(blk, "disables", json::array()), "disables")) {
        json& fx = c.effects();
        auto it = fx.find(n);
        if (it == fx.end() || !it->is_object()) continue;
        (*it)["enabled"] = false;
        c.dbg("[Loadout] disabled " + n + " (winner=" + w + ")");
    }
    for (const std::string& n : names_of(cfg::get_or(blk, "enables", json::array()), "enables")) {
        json& fx = c.effects();
        auto it = fx.find(n);
        if (it == fx.end() || !it->is_object()) continue;
        (*it)["enabled"] = true;
        c.dbg("[Loadout] enabled " + n + " (winner=" + w + ")");
    }
    const json ev = cfg::get_or(blk, "enables_variants", json::object());
    if (!ev.is_object()) throw PassError("'enables_variants' of " + w + " is not an object");
    for (const auto& [s, v] : ev.items()) {
        if (v.is_null()) {
            auto vit = c.user.find("variants");
            if (vit != c.user.end() && vit->is_object()) vit->erase(s);
            c.dbg("[Loadout] auto-variant " + s + " -> default (winner=" + w + ")");
        } else {
            if (!c.user.contains("variants") || !c.user["variants"].is_object()) c.user["variants"] = json::object();
            c.user["variants"][s] = v;
            c.dbg("[Loadout] auto-variant " + s + " -> " + pyv::str(v) + " (winner=" + w + ")");
        }
    }
}

}  // namespace

void phase_loadout(PassCtx& c) {
    // A hand-edited or damaged settings file must never stop the character from loading:
    // a loadout or variants value of the wrong kind counts as no choice.
    for (const char* key : {"loadout", "variants"}) {
        auto it = c.user.find(key);
        if (it != c.user.end() && !it->is_object()) {
            c.log(std::string("[Loadout] Ignoring saved '") + key + "': not an object (" + it->type_name() + ")");
            c.user.erase(key);
        }
    }
    const bool had_loadout = c.user.contains("loadout");
    json loadout = had_loadout ? c.user["loadout"] : json::object();
    bool in_user = had_loadout;
    auto store_loadout = [&] {
        c.user["loadout"] = loadout;
        in_user = true;
    };

    // Slot table, in the order of the definition's effects.
    std::vector<Slot> slots;
    std::set<std::string> parent_slots;
    for (const auto& [name, blk] : c.effects().items()) {
        if (!blk.is_object()) continue;
        const json* us = cfg::get(blk, "ui_slot");
        if (!cfg::truthy(us)) continue;
        const std::string s = slot_name(*us);
        auto it = std::find_if(slots.begin(), slots.end(), [&](const Slot& sl) { return sl.name == s; });
        if (it == slots.end()) slots.push_back(Slot{s, {name}});
        else it->options.push_back(name);
        if (cfg::truthy(cfg::get(blk, "is_parent"))) parent_slots.insert(s);
    }

    // Choices forced by saved choices.
    for (const Slot& sl : slots) {
        if (parent_slots.count(sl.name)) continue;
        const json saved = cfg::get_or(loadout, sl.name, nullptr);
        if (!saved.is_string()) continue;
        const std::string sv = saved.get<std::string>();
        json& fx = c.effects();
        auto it = fx.find(sv);
        if (it == fx.end()) continue;
        if (!it->is_object()) throw PassError("'" + std::string(it->type_name()) + "' object has no attribute 'get'");
        const json fl = cfg::get_or(*it, "forces_loadout", json::object());
        if (!fl.is_object()) throw PassError("'forces_loadout' of " + sv + " is not an object");
        for (const auto& [k, v] : fl.items()) {
            loadout[k] = v;
            c.dbg("[Loadout] pre-forced '" + k + "' -> '" + pyv::str(v) + "' (winner=" + sv + ")");
        }
    }
    if (in_user) c.user["loadout"] = loadout;

    // Parent slots: a parent choice and a child choice; one renderer child is drawn.
    for (const Slot& sl : slots) {
        if (!parent_slots.count(sl.name)) continue;
        std::vector<std::string> parents, children;
        for (const std::string& o : sl.options)
            (cfg::truthy(cfg::get(block(c, o), "is_parent")) ? parents : children).push_back(o);
        const json saved_parent = cfg::get_or(loadout, sl.name + "_parent", nullptr);
        const json saved_child = cfg::get_or(loadout, sl.name, nullptr);

        std::vector<std::string> up, uc;
        for (const std::string& p : parents)
            if (c.unlocked(option_level(c, p))) up.push_back(p);
        for (const std::string& ch : children)
            if (c.unlocked(option_level(c, ch))) uc.push_back(ch);

        json parent = saved_parent;
        if (!(saved_parent.is_string() && std::count(up.begin(), up.end(), saved_parent.get<std::string>()))) {
            parent = up.empty() ? json(nullptr) : json(up.front());
            loadout[sl.name + "_parent"] = parent;
            store_loadout();
        }
        json child = saved_child;
        if (!(saved_child.is_string() && std::count(uc.begin(), uc.end(), saved_child.get<std::string>()))) {
            child = nullptr;
            for (const std::string& ch : uc)
                if (!is_none_option(c, ch)) {
                    child = ch;
                    break;
                }
            if (child.is_null() && !uc.empty()) child = uc.front();
            loadout[sl.name] = child;
            store_loadout();
            if (cfg::truthy(child))
                c.dbg("[Loadout] Parent slot '" + sl.name + "' child fell back to '" + child.get<std::string>() + "'");
        }
        for (const std::string& p : parents) block(c, p)["enabled"] = false;
        json renderer_child = child;
        for (const std::string& ch : children)
            if (cfg::truthy(cfg::get(block(c, ch), "layer"))) {
                renderer_child = ch;
                break;
            }
        for (const std::string& ch : children)
            block(c, ch)["enabled"] = renderer_child.is_string() && renderer_child.get<std::string>() == ch;

        if (!cfg::truthy(parent) || !cfg::truthy(child) || !cfg::truthy(renderer_child)) continue;
        const json pblock = cfg::get_or(c.effects(), parent.get<std::string>(), json::object());
        if (!pblock.is_object()) throw PassError("parent option block is not an object");
        const json ct = cfg::get_or(pblock, "child_textures", json::object());
        if (!ct.is_object()) throw PassError("'child_textures' of " + parent.get<std::string>() + " is not an object");
        const json* entry = cfg::get(ct, child.get<std::string>());
        if (!cfg::truthy(entry)) continue;
        const json map = entry->is_object() ? *entry : json{{renderer_child.get<std::string>(), *entry}};
        const std::string fdir = form_dir(c.char_dir, c.player.form);
        for (const auto& [eff, path] : map.items()) {
            if (!path.is_string()) throw PassError("child texture path is not text");
            const std::string full = path_join(fdir, path.get<std::string>());
            if (c.exists(full)) {
                set_texture(c.core, eff, path);
                c.dbg("[Parent] " + parent.get<std::string>() + " -> " + child.get<std::string>() + " -> " + eff + " (" +
                      path.get<std::string>() + ")");
            } else {
                c.dbg("[Parent] texture missing: " + full);
            }
        }
    }

    // Ordinary slots, one after another; each winner's consequences before the next slot.
    for (const Slot& sl : slots) {
        if (parent_slots.count(sl.name)) continue;
        json saved = cfg::get_or(loadout, sl.name, nullptr);
        if (saved.is_array() || saved.is_object()) {
            c.log("[Loadout] Slot '" + sl.name + "' saved choice is not an option name \u2014 ignored");
            saved = nullptr;
        }
        bool owned = false;
        for (const std::string& o : sl.options) {
            const json& b = block(c, o);
            if (cfg::truthy(cfg::get(b, "enabled")) || cfg::truthy(cfg::get(b, "none"))) owned = true;
        }
        if (!owned) continue;
        std::vector<std::string> valid;
        for (const std::string& o : sl.options)
            if (c.unlocked(option_level(c, o))) valid.push_back(o);
        std::string winner;
        if (saved.is_string() && std::count(valid.begin(), valid.end(), saved.get<std::string>())) {
            winner = saved.get<std::string>();
        } else {
            if (valid.empty()) continue;
            winner = valid.front();
            for (const std::string& o : valid)
                if (!is_none_option(c, o)) {
                    winner = o;
                    break;
                }
            c.dbg("[Loadout] Slot '" + sl.name + "' fell back to '" + winner + "' (saved option not available at level " +
                  c.level_text() + ")");
            loadout[sl.name] = winner;
            store_loadout();
        }
        for (const std::string& o : sl.options) {
            json& b = block(c, o);
            b["enabled"] = is_none_option(c, o) ? false : (o == winner);
        }
        consequences(c, winner);
    }
    if (in_user) c.user["loadout"] = loadout;
}

}  // namespace osbn::character::detail
