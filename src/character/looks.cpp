// Look export and import.
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <ctime>

#include "base/log.h"
#include "base/paths.h"
#include "base/config_values.h"
#include "character/pyvalue.h"
#include "character/settings_store.h"
#include "character/staged_settings.h"

namespace osbn::character {
namespace {

bool left_out(const std::string& key) {
    return key == "wallpaper_mode" || key == "efficient_mode" || key == "char_id" || key == "data";
}

std::string lower_strip(std::string s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    s = s.substr(a, b - a);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return s;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return s;
}

bool is_absolute(const std::string& p) {
    if (p.empty()) return false;
    if (p[0] == '/' || p[0] == '\\') return true;  // also UNC (\\server\share)
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

bool has_parent_step(const std::string& p) {
    std::string s = p;
    std::replace(s.begin(), s.end(), '\\', '/');
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string::npos) end = s.size();
        if (s.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// An image the picker copied into one of the program's own user-image folders.
bool in_user_image_folder(const std::string& p) {
    if (p.rfind("\\\\", 0) == 0 || p.rfind("//", 0) == 0 || has_parent_step(p)) return false;
    const QString clean = QDir::cleanPath(QString::fromStdString(p).replace('\\', '/'));
    for (const char* folder : {"user_banners", "user_badges"}) {
        const QString root = QDir::cleanPath(QString::fromStdString(paths::user_data_dir()) + "/" + folder) + "/";
        if (clean.startsWith(root, Qt::CaseInsensitive) && clean.size() > root.size()) return true;
    }
    return false;
}

json stock_picture(const std::string& record, const std::string& member) {
    if (record == "badge") {
        if (member == "frame") return "badges/badge_base.png";
        if (member == "content") return "badges/badge.png";
    } else {
        if (member == "frame") return "banners/banner_base.png";
        if (member == "content") return "banners/banner1.png";
        if (member == "custom" || member == "base") return "none";
    }
    return nullptr;  // no stock picture: the member is dropped
}

}  // namespace

json look_snapshot(const json& settings) {
    json out = json::object();
    if (!settings.is_object()) return out;
    for (const auto& [k, v] : settings.items()) {
        if (left_out(k)) continue;
        if ((k == "badge" || k == "banner") && v.is_object()) {
            // Imported images live on the exporting machine: their paths do not travel.
            json rec = json::object();
            for (const auto& [m, mv] : v.items()) {
                if (m == "user_slots") continue;
                if (mv.is_string() && is_absolute(mv.get<std::string>())) continue;
                rec[m] = mv;
            }
            out[k] = rec;
            continue;
        }
        out[k] = v;
    }
    return out;
}

json sanitize_look_record(const std::string& key, const json& record, const json& staged_record) {
    if (!record.is_object()) return record;
    json out = json::object();
    for (const auto& [m, v] : record.items()) {
        if (m == "user_slots") continue;
        if (!v.is_string()) {
            out[m] = v;
            continue;
        }
        const std::string s = v.get<std::string>();
        const bool stock = !is_absolute(s) && !has_parent_step(s);
        if (s.empty() || s == "none" || stock || in_user_image_folder(s)) {
            out[m] = v;
        } else {
            const json fallback = stock_picture(key, m);
            if (!fallback.is_null()) out[m] = fallback;
        }
    }
    if (const json* kept = cfg::get(staged_record, "user_slots")) out["user_slots"] = *kept;
    return out;
}

void StagedSettings::_warn_look(const std::string& msg) {
    try {
        view_->warn("Look", msg);
    } catch (const std::exception& e) {
        osbn::log("[Looks] " + msg + " (" + e.what() + ")");
    }
}

void StagedSettings::_export_look() {
    const json snapshot = look_snapshot(*user_settings);
    const json look = {{"ostrebane_look", 1},
                       {"char_id", char_id},
                       {"exported", static_cast<int64_t>(std::time(nullptr))},
                       {"settings", snapshot}};
    std::string path = view_->ask_save_path("Export look", char_id + "_look.json", "Ostrebane look (*.json)");
    if (path.empty()) return;
    if (path.size() < 5 || lower_strip(path.substr(path.size() - 5)) != ".json") path += ".json";
    std::string error;
    if (!write_settings_json(path, look, &error)) {
        osbn::log("[Looks] Export failed: " + error);
        _warn_look("Could not write the file:\n" + error);
        return;
    }
    osbn::log("[Looks] Exported " + char_id + " look (" + std::to_string(snapshot.size()) + " settings) -> " + path);
    view_->flash_looks_btn("EXPORTED");
}

void StagedSettings::_import_look() {
    const std::string path = view_->ask_open_path("Import look", "Ostrebane look (*.json);;All files (*)");
    if (path.empty()) return;
    json obj;
    try {
        obj = read_json_file(path);
    } catch (const std::exception& e) {
        _warn_look(std::string("That file could not be read:\n") + e.what());
        return;
    }
    if (!obj.is_object()) {
        _warn_look("That file is not a valid Ostrebane look.");
        return;
    }
    const json* nested = cfg::get(obj, "settings");
    const bool wrapped = nested && nested->is_object();
    const json settings = wrapped ? *nested : obj;
    std::string look_char;
    if (wrapped) {
        const json id = cfg::get_or(obj, "char_id", "");
        look_char = lower_strip(id.is_null() ? std::string() : pyv::str(id));
    }
    const std::string mine = lower_strip(char_id);
    if (!look_char.empty() && look_char != mine) {
        _warn_look("This look is for " + upper(look_char) + ", but the active character is " + upper(mine) + ".\n\nSwitch to " +
                   upper(look_char) + " first, then import.");
        return;
    }
    int count = 0;
    for (const auto& [k, v] : settings.items()) {
        if (left_out(k)) continue;
        json value = v;
        if (k == "badge" || k == "banner") value = sanitize_look_record(k, v, cfg::get_or(*user_settings, k, json::object()));
        (*user_settings)[k] = value;
        if (value.is_number()) {
            try {
                view_->show_slider_value(k, cfg::to_float(value));
            } catch (const std::exception&) {
            }
        }
        ++count;
    }
    (*user_settings)["solid_background"] = true;
    osbn::log("[Looks] Imported " + std::to_string(count) + " settings from " + path + " \u2014 waiting for APPLY");
    _check_changes();
    view_->flash_looks_btn("IMPORTED");
}

}  // namespace osbn::character
