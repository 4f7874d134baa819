// Level gates and the spell-fragment rule.
#include "base/log.h"
#include "character/pass_context.h"

namespace osbn::character {

bool _enforce_spell_fragment_dependencies(json& effects, const json* user_settings, const LogFn& dbg) {
    if (!effects.is_object()) return false;
    const LogFn out = dbg ? dbg : LogFn([](const std::string& l) { osbn::log(l); });
    bool changed = false;
    for (auto& [name, blk] : effects.items()) {
        if (!blk.is_object()) continue;
        const json* layer = cfg::get(blk, "layer");
        if (!layer || !layer->is_string() || layer->get<std::string>() != "spell_fragment") continue;
        const json* rune = cfg::get(blk, "links_to_rune");
        if (!cfg::truthy(rune) || !rune->is_string()) continue;
        const std::string r = rune->get<std::string>();
        auto rit = effects.find(r);
        if (rit == effects.end() || !rit->is_object()) continue;
        const bool rune_on = cfg::truthy(cfg::get(*rit, "enabled"));
        const bool frag_on = cfg::truthy(cfg::get(blk, "enabled"));
        if (!rune_on && frag_on) {
            blk["enabled"] = false;
            changed = true;
            out("[Dep] " + name + " disabled \u2014 linked rune '" + r + "' is off");
        } else if (rune_on && !frag_on && user_settings) {
            const json* t = cfg::get(*user_settings, "__toggle_" + name);
            if (!t || t->is_null() || cfg::truthy(*t)) {
                blk["enabled"] = true;
                changed = true;
                out("[Dep] " + name + " restored \u2014 linked rune '" + r + "' is on");
            }
        }
    }
    return changed;
}

bool _enforce_spell_fragment_dependencies(LoadHost& host, const json* user_settings, const LogFn& dbg) {
    const JsonPtr cfg = host.live().hunter_cfg;
    if (!cfg || !cfg->is_object()) return false;
    auto it = cfg->find("effects");
    if (it == cfg->end()) return false;
    return _enforce_spell_fragment_dependencies(*it, user_settings, dbg);
}

namespace detail {

void phase_level_gates(PassCtx& c) {
    json& effects = c.effects();
    for (auto& [name, blk] : effects.items()) {
        if (!blk.is_object()) continue;
        const json* lv = cfg::get(blk, "level");
        int64_t level = 1;
        if (cfg::truthy(lv) && !cfg::try_int(*lv, level)) continue;
        if (!c.above_player(level)) continue;
        if (cfg::truthy(cfg::get(blk, "freeze_only"))) {
            // Withheld but kept drawn, frozen, as long as it is meant to be drawn at all: an
            // unchosen option or another egg phase's effect stays off.
            if (cfg::truthy(cfg::get(blk, "enabled"))) {
                blk["_anim_frozen"] = true;
                blk["enabled"] = true;
            }
        } else {
            blk["enabled"] = false;
        }
        c.dbg("[LevelGate] " + name + " requires L" + std::to_string(level) + " > player L" + c.level_text() + " \u2014 off");
    }
    _enforce_spell_fragment_dependencies(effects, nullptr, c.dbg_fn());
}

}  // namespace detail
}  // namespace osbn::character
