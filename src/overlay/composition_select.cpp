#include "overlay/composition_select.h"
#include "base/config_values.h"


namespace osbn {

json _find_wing_master_effect(const json& effects) {
    if (effects.is_object())
        for (const auto& [name, eff] : effects.items())
            if (eff.is_object() && eff.value("layer", json()) == "wing_upper_l") return eff;
    return json::object();
}

std::optional<std::string> _find_active_effect_on_layer(const json& effects, const std::string& layer) {
    if (!effects.is_object()) return std::nullopt;
    for (const auto& [name, eff] : effects.items()) {
        if (!eff.is_object() || !cfg::flag_at(eff, "enabled", false)) continue;
        const json l = eff.value("layer", json());
        if ((l.is_string() && l.get<std::string>() == layer) || name == layer) return name;
    }
    return std::nullopt;
}

bool shadow_source_allows(const json& effects, const json& shadow_effect) {
    const json sf = shadow_effect.is_object() ? shadow_effect.value("shadow_for", json()) : json();
    const std::string source_key = sf.is_string() ? sf.get<std::string>() : std::string();
    const json& source = cfg::sub(effects, source_key);
    if (cfg::flag_at(source, "compute_only", false)) return false;
    if (!cfg::flag_at(source, "enabled", false)) {
        const json l = source.value("layer", json());
        const std::string layer = l.is_string() ? l.get<std::string>() : source_key;
        return _find_active_effect_on_layer(effects, layer).has_value();
    }
    return true;
}

}  // namespace osbn
