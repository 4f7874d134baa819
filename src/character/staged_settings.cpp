#include "character/staged_settings.h"

#include <chrono>
#include <cstdio>

#include "base/log.h"
#include "base/paths.h"
#include "character/load_pass.h"
#include "base/config_values.h"
#include "character/pyvalue.h"
#include "character/settings_store.h"
#include "character/variant_swap.h"

namespace osbn::character {
namespace {

double monotonic_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

StagedSettings::StagedSettings(std::string id, LoadHost* host, StagedSettingsView* view)
    : char_id(std::move(id)), host_(host), view_(view) {
    set_paths();
}

void StagedSettings::set_paths() {
    USER_JSON_PATH = paths::user_data_dir() + "/json/" + char_id + "_settings.json";
    UI_STATE_PATH = paths::user_data_dir() + "/json/" + char_id + "_ui_state.json";
}

void StagedSettings::build(json loaded, json state) {
    *user_settings = loaded.is_object() ? std::move(loaded) : json::object();
    (*user_settings)["solid_background"] = true;
    _saved_settings = *user_settings;
    ui_state = state.is_object() ? std::move(state) : json::object();
}

void StagedSettings::reload_for_char(const std::string& id, json loaded, json state) {
    char_id = id;
    set_paths();
    clear_preview();
    // The preview, if any, shared the old object: start a fresh one for the new character.
    user_settings = std::make_shared<json>(loaded.is_object() ? std::move(loaded) : json::object());
    ui_state = state.is_object() ? std::move(state) : json::object();
    _saved_settings = *user_settings;
}

void StagedSettings::set_preview() {
    if (!host_) return;
    host_->live().preview_user_settings = std::make_shared<PreviewSettings>(PreviewSettings{char_id, user_settings});
}

void StagedSettings::clear_preview() {
    if (host_) host_->live().preview_user_settings = nullptr;
}

void StagedSettings::update_memory_value(const std::string& key, const json& new_value) {
    try {
        const double now = monotonic_seconds();
        if (now - _last_vram_print > 2.0) {
            const auto [used, total] = view_->vram_mb();
            if (total > 0) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "[VRAM] %.0f/%.0f MB  (%.1f%%)", used, total, used / total * 100.0);
                osbn::log(buf);
            }
            _last_vram_print = now;
        }
    } catch (const std::exception&) {
    }
    (*user_settings)[key] = new_value;
    _check_changes();
    if (host_) {
        set_preview();
        load_hunter_json(*host_);
    }
}

void StagedSettings::stage_variant(const std::string& slot, const std::string& vid) {
    json& staged = *user_settings;
    if (!staged.contains("variants") || !staged["variants"].is_object()) staged["variants"] = json::object();
    staged["variants"][slot] = vid;
    if (!host_) return;
    set_preview();
    bool swapped = false;
    try {
        swapped = swap_variant(*host_, slot, vid);
    } catch (const std::exception&) {
    }
    if (!swapped) load_hunter_json(*host_);
}

void StagedSettings::_check_changes() {
    if (!view_->has_apply_btn()) return;
    apply_enabled = !pyv::deep_equal(*user_settings, _saved_settings);
    view_->set_apply_enabled(apply_enabled);
}

bool StagedSettings::save_to_file() {
    view_->commit_focused_value();
    std::string error;
    if (!write_settings_json(USER_JSON_PATH, *user_settings, &error)) {
        osbn::log("[Config] Error saving JSON: " + error);
        return false;
    }
    osbn::log("[Config] Settings Applied and Saved!");
    _saved_settings = *user_settings;
    if (view_->has_apply_btn()) {
        apply_enabled = false;
        view_->set_apply_enabled(false);
    }
    if (host_) {
        clear_preview();
        if (view_->snapping_enabled()) view_->reattach_later(50);
    }
    return true;
}

bool StagedSettings::_save_ui_state_keys() {
    std::string error;
    if (!write_settings_json(UI_STATE_PATH, ui_state, &error)) {
        osbn::log("[Config] Error saving UI state: " + error);
        return false;
    }
    return true;
}

}  // namespace osbn::character
