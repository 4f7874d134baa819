#include "character/equip_sounds.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "base/log.h"
#include "base/config_values.h"
#include "character/pyvalue.h"

namespace osbn::character {
namespace {
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

std::mutex g_player_lock;
std::shared_ptr<GearSoundPlayer> g_player;

// Stands in until the program installs its player: plays nothing.
struct SilentPlayer final : GearSoundPlayer {
    void play(const std::string&, double) override {}
};

const json& member(const json& obj, const char* key) {
    static const json empty = json::object();
    const json* v = cfg::get(obj, key);
    return v ? *v : empty;
}
}  // namespace

void set_gear_sound_player(std::shared_ptr<GearSoundPlayer> player) {
    std::lock_guard<std::mutex> guard(g_player_lock);
    g_player = std::move(player);
}

std::shared_ptr<GearSoundPlayer> gear_sound_player() {
    std::lock_guard<std::mutex> guard(g_player_lock);
    return g_player;
}

double _read_ambience_param(const LiveState& live, const std::string& param_key, double dflt) {
    if (!live.hunter_cfg) return 0.0;
    const json& amb = member(member(*live.hunter_cfg, "effects"), "ambience");
    if (!amb.is_object() || amb.empty() || !cfg::truthy(cfg::get(amb, "enabled"))) return 0.0;
    const json& params = member(amb, "params");
    if (!params.is_object() || params.empty()) return 0.0;
    const json* p = cfg::get(params, param_key);
    if (!p) return clamp01(dflt);
    double v = dflt;
    if (p->is_object()) {
        json user = json::object();
        const auto& pv = live.preview_user_settings;
        if (pv && pv->data && pv->char_id == live.char_id) user = *pv->data;
        else if (live._user_data) user = *live._user_data;
        const json* key = cfg::get(*p, "ui_key");
        const json* uv = key && key->is_string() ? cfg::get(user, key->get<std::string>()) : nullptr;
        if (uv && uv->is_number()) v = cfg::to_float(*uv);
        else if (!cfg::try_float(cfg::get_or(*p, "default", dflt), v)) v = dflt;
    } else if (!cfg::try_float(*p, v)) {
        v = dflt;
    }
    return clamp01(v);
}

double _equip_sound_volume(const json& core_settings, const std::function<double()>& host_volume) {
    if (host_volume) {
        try {
            return host_volume();
        } catch (const std::exception&) {
        }
    }
    try {
        const json& v = member(member(member(member(core_settings, "effects"), "ambience"), "params"), "equip_volume");
        const json* raw = cfg::get(member(member(member(core_settings, "effects"), "ambience"), "params"), "equip_volume");
        if (raw && v.is_object()) return clamp01(cfg::to_float(cfg::get_or(v, "default", 0.6)));
        if (raw && !raw->is_null()) return clamp01(cfg::to_float(*raw));
    } catch (const std::exception&) {
    }
    return 0.6;
}

void _play_slot_sound(const json& core_settings, const std::string& /*slot*/, const std::string& item,
                      const std::string& variant_id, const std::function<double()>& host_volume, GearSoundPlayer& player) {
    const json& sounds = member(core_settings, "sounds");
    const json& effects = member(core_settings, "effects");
    std::string name;
    if (!item.empty() && !variant_id.empty()) {
        const json& vars = member(member(effects, item.c_str()), "variants");
        if (vars.is_array()) {
            for (const json& v : vars) {
                const json* id = cfg::get(v, "id");
                if (id && id->is_string() && id->get<std::string>() == variant_id) {
                    const json* s = cfg::get(v, "equip_sound");
                    if (s && s->is_string()) name = s->get<std::string>();
                    break;
                }
            }
        }
    }
    if (name.empty() && !item.empty()) {
        const json* s = cfg::get(member(effects, item.c_str()), "equip_sound");
        if (s && s->is_string()) name = s->get<std::string>();
    }
    if (name.empty()) return;
    const json* file = cfg::get(sounds, name);
    if (!cfg::truthy(file) || !file->is_string()) {
        osbn::log("[Sound] Sound name '" + name + "' not in library");
        return;
    }
    const double vol = _equip_sound_volume(core_settings, host_volume);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", vol);
    osbn::log("[Sound] " + item + " -> " + name + " -> " + file->get<std::string>() + " (vol=" + buf + ")");
    player.play(file->get<std::string>(), vol);
}

void _play_slot_sound(const json& core_settings, const std::string& slot, const std::string& item,
                      const std::string& variant_id, const std::function<double()>& host_volume) {
    const std::shared_ptr<GearSoundPlayer> player = gear_sound_player();
    SilentPlayer silent;
    _play_slot_sound(core_settings, slot, item, variant_id, host_volume, player ? *player : silent);
}

}  // namespace osbn::character
