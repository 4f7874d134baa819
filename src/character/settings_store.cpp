#include "character/settings_store.h"

#include <QFile>
#include <QFileInfo>

#include "base/log.h"
#include "base/paths.h"
#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "base/config_values.h"
#include "character/pyvalue.h"

namespace osbn::character {

bool write_settings_json(const std::string& path, const json& value, std::string* error) {
    return write_json_atomic(path, value, 2, true, error);
}

json _default_settings_from_core(const std::vector<std::string>& core_paths) {
    json result = json::object();
    for (const std::string& path : core_paths) {
        json def;
        bool ok = false;
        try {
            def = pak::load_json(path);
            ok = !def.is_null();
        } catch (const std::exception&) {
        }
        if (!ok) {
            try {
                def = read_json_file(path);
                ok = true;
            } catch (const std::exception&) {
            }
        }
        if (!ok) continue;
        // Explicit stack: later members are visited first, so the first block of a key in the
        // file is the last to write it.
        std::vector<const json*> stack{&def};
        while (!stack.empty()) {
            const json* v = stack.back();
            stack.pop_back();
            if (v->is_object()) {
                if (v->contains("ui_key") && v->contains("default")) {
                    const json& k = (*v)["ui_key"];
                    if (!k.is_array() && !k.is_object()) result[k.is_string() ? k.get<std::string>() : pyv::str(k)] = (*v)["default"];
                }
                for (const auto& [key, member] : v->items()) stack.push_back(&member);
            } else if (v->is_array()) {
                for (const json& e : *v) stack.push_back(&e);
            }
        }
    }
    return result;
}

json _factory_equip_state(const std::string& char_name) {
    json seed;
    try {
        const QByteArray bytes = pak::read("animations/_defaults/" + char_name + "_settings.json");
        seed = parse_json(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const std::exception&) {
        return json::object();
    }
    json out = json::object();
    if (!seed.is_object()) return out;
    for (const char* key : {"variants", "loadout", "banner", "badge"}) {
        auto it = seed.find(key);
        if (it != seed.end() && (it->is_object() || it->is_array())) out[key] = *it;
    }
    for (const auto& [k, v] : seed.items())
        if (pyv::starts_with(k, "__toggle_")) out[k] = v;
    return out;
}

void _ensure_default_settings(std::string core_path, std::string user_path, std::string char_name) {
    if (user_path.empty()) user_path = paths::user_json_path();
    if (core_path.empty()) core_path = core_json_path();
    if (char_name.empty()) char_name = paths::active_char();
    const QString qpath = QString::fromStdString(user_path);
    const std::string name = QFileInfo(qpath).fileName().toStdString();

    bool unusable = false;
    if (QFileInfo::exists(qpath)) {
        unusable = true;
        try {
            const json existing = read_json_file(user_path);
            if (existing.is_object()) return;
            osbn::log("[Defaults] " + name + " is valid JSON but not an object \u2014 regenerating from core defaults");
        } catch (const std::exception&) {
            osbn::log("[Defaults] " + name + " is corrupt \u2014 regenerating from core defaults");
        }
    }

    json defaults = _default_settings_from_core({core_path});
    if (defaults.empty()) {
        osbn::log("[Defaults] Could not read the core JSON \u2014 load-time per-param fallback still applies.");
        return;
    }
    const json equip = _factory_equip_state(char_name);
    for (const auto& [k, v] : equip.items()) defaults[k] = v;

    if (unusable && QFileInfo(qpath).isFile()) {
        // Whatever the user had is kept aside rather than lost with the regeneration, under a
        // name no earlier copy holds; a file that cannot be kept is not replaced.
        const KeptAside aside = keep_aside(user_path, ".corrupt");
        if (!aside.ok) {
            osbn::log("[Defaults] Could not write default settings: could not keep " + name + " aside (" + aside.error + ")");
            return;
        }
        if (aside.fresh) osbn::log("[Defaults] Kept the unreadable file as " + aside.file_name);
    }
    std::string error;
    if (!write_settings_json(user_path, defaults, &error)) {
        osbn::log("[Defaults] Could not write default settings: " + error);
        return;
    }
    osbn::log("[Defaults] Generated " + name + " from core defaults (" + std::to_string(defaults.size()) + " keys)");
}

}  // namespace osbn::character
