// Egg phase and exposed parameters.
#include <algorithm>
#include <cmath>

#include "character/pass_context.h"

namespace osbn::character::detail {
namespace {

// min()/max() that keep the first argument unless the second is strictly smaller/greater.
double pmin(double a, double b) { return b < a ? b : a; }
double pmax(double a, double b) { return b > a ? b : a; }

std::string key_text(const json& k) {
    if (k.is_string()) return k.get<std::string>();
    if (k.is_array() || k.is_object()) throw PassError(std::string("unhashable type: '") + (k.is_array() ? "list" : "dict") + "'");
    return pyv::str(k);
}

void scan(const json& data, json& path, json& result) {
    if (!data.is_object()) return;
    if (data.contains("ui_key") && data.contains("default")) {
        const std::string key = key_text(data["ui_key"]);
        auto it = result.find(key);
        if (it == result.end()) result[key] = json{{"paths", json::array({path})}, {"law", data}};
        else (*it)["paths"].push_back(path);
        return;
    }
    for (const auto& [k, v] : data.items()) {
        if (!v.is_object()) continue;
        path.push_back(k);
        scan(v, path, result);
        path.erase(path.end() - 1);
    }
}

const json& required(const json& law, const char* key) {
    const json* v = cfg::get(law, key);
    if (!v) throw PassError(std::string("'") + key + "'");
    return *v;
}

}  // namespace

void phase_exposed_scan(PassCtx& c) {
    json path = json::array();
    c.exposed_map = json::object();
    scan(c.core, path, c.exposed_map);
}

void phase_egg(PassCtx& c) {
    const json* phases = cfg::get(c.core, "egg_phases");
    int64_t temp = cfg::truthy(c.player.temperature) ? cfg::to_int(c.player.temperature) : 0;
    json phase;  // none
    if (cfg::truthy(phases)) {
        if (!phases->is_array()) throw PassError("egg_phases is not a list");
        for (const json& e : *phases) {
            if (!e.is_object()) throw PassError(std::string("'") + e.type_name() + "' object has no attribute 'get'");
            int64_t lo = 0, hi = 0, ph = 0;
            if (!cfg::try_int(cfg::get_or(e, "min_temp", 0), lo) || !cfg::try_int(cfg::get_or(e, "max_temp", 0), hi)) continue;
            if (lo <= temp && temp <= hi) {
                if (!cfg::try_int(cfg::get_or(e, "phase", 0), ph)) continue;
                if (ph != 0) phase = ph;
                break;
            }
        }
    }
    c.egg_phase = phase;
    c.out.player_egg_phase = phase;
    c.out.egg_phase_done = true;

    if (!phase.is_null()) {
        const int64_t p = phase.get<int64_t>();
        for (auto& [name, blk] : c.effects().items()) {
            if (!blk.is_object()) continue;
            const json* ep = cfg::get(blk, "egg_phase");
            if (!ep || ep->is_null()) continue;
            if (cfg::to_int(*ep) != p) blk["enabled"] = false;
        }
    }
    c.out.egg_at_plateau = c.player.form.is_string() && c.player.form.get<std::string>() == "egg" && !c.player.heating;
}

void phase_exposed_apply(PassCtx& c) {
    json& stored = c.stored;
    stored = json::object();
    for (const auto& [key, entry] : c.exposed_map.items()) {
        const json& law = entry["law"];
        const json& dflt_raw = law["default"];
        const json* user_raw = cfg::get(c.user, key);

        bool locked = false;
        if (const json* lv = cfg::get(law, "level"); lv && !lv->is_null() && c.above_player(cfg::to_int(*lv)))
            locked = true;
        else if (const json* ep = cfg::get(law, "egg_phase"); ep && !ep->is_null()) {
            const int64_t cur = c.egg_phase.is_null() ? 0 : c.egg_phase.get<int64_t>();
            if (cfg::to_int(*ep) != cur) locked = true;
        }

        const double dflt = cfg::to_float(dflt_raw);
        double value = dflt;
        double keep = dflt;
        if (locked) {
            // Held at the default in the live configuration; the user's own value stays stored
            // as long as it is usable, so it counts again once the lock opens.
            double uv = 0, lo = 0, hi = 0;
            if (user_raw && cfg::try_float(*user_raw, uv) && !std::isnan(uv)) {
                const json* mn = cfg::get(law, "min");
                const json* mx = cfg::get(law, "max");
                if (mn && mx && cfg::try_float(*mn, lo) && cfg::try_float(*mx, hi)) {
                    const double tol = 1e-06 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
                    keep = (uv < lo - tol || uv > hi + tol) ? dflt : pmax(lo, pmin(hi, uv));
                } else {
                    keep = uv;
                }
            }
        } else {
            double uv = dflt;
            bool usable = user_raw ? cfg::try_float(*user_raw, uv) : true;
            if (!usable) uv = dflt;
            const double lo = cfg::to_float(required(law, "min"));
            const double hi = cfg::to_float(required(law, "max"));
            const double tol = 1e-06 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
            if (std::isnan(uv) || uv < lo - tol || uv > hi + tol) {
                uv = dflt;
                usable = false;
            }
            double ceiling = hi;
            const json* lm = cfg::get(law, "level_max");
            if (lm && lm->is_array() && !lm->empty()) {
                ceiling = dflt;
                for (const json& m : *lm) {
                    if (!c.above_player(cfg::to_int(required(m, "level")))) ceiling = cfg::to_float(required(m, "max"));
                }
            }
            value = pmax(lo, pmin(ceiling, uv));
            // The level-earned ceiling is the player's, not the user's: the file keeps the
            // user's value (within the block's range) so it counts again at a higher level.
            keep = (user_raw && usable) ? pmax(lo, pmin(hi, uv)) : dflt;
        }

        for (const json& path : entry["paths"]) {
            if (path.empty()) throw PassError("list index out of range");
            json* target = &c.core;
            for (size_t i = 0; i + 1 < path.size(); ++i) {
                json& next = (*target)[path[i].get<std::string>()];
                if (next.is_null()) next = json::object();
                target = &next;
            }
            (*target)[path.back().get<std::string>()] = value;
        }
        c.user[key] = value;
        stored[key] = keep;
    }
}

}  // namespace osbn::character::detail
