#pragma once
// The configuration window's staged settings: the copy every editor of the window writes into,
// shown live on the character through the host's preview channel, compared with the last saved
// snapshot (the APPLY button's enabled state is the only unsaved-changes flag) and written to
// the settings file on APPLY. Looks are exported from and imported into the same copy.
//
// The window's widgets stay with the window: everything this model needs of them goes through
// StagedSettingsView.
#include <string>
#include <utility>

#include "base/json_io.h"
#include "character/load_host.h"

namespace osbn::character {

class StagedSettingsView {
public:
    virtual ~StagedSettingsView() = default;
    // The APPLY button (absent while the window's layout is being built).
    virtual bool has_apply_btn() = 0;
    virtual void set_apply_enabled(bool enabled) = 0;
    // APPLY commits a typed value first: the first slider row whose value box has keyboard focus
    // runs its on_input_change() (which ends in update_memory_value).
    virtual void commit_focused_value() = 0;
    // Moves the slider row of `key` to `value` without calling its save callback; false when the
    // window has no row for the key.
    virtual bool show_slider_value(const std::string& key, double value) = 0;
    // The host's video memory (used, total) in MB; total <= 0 when unknown.
    virtual std::pair<double, double> vram_mb() = 0;
    // Docking: whether the window docks beside the character, and a re-dock `ms` later.
    virtual bool snapping_enabled() = 0;
    virtual void reattach_later(int ms) = 0;
    // Looks: modal file dialogs (empty text when cancelled), the warning box (throws when it
    // cannot be shown) and the looks button's flash.
    virtual std::string ask_save_path(const std::string& title, const std::string& proposed, const std::string& filter) = 0;
    virtual std::string ask_open_path(const std::string& title, const std::string& filter) = 0;
    virtual void warn(const std::string& title, const std::string& text) = 0;
    virtual void flash_looks_btn(const std::string& text) = 0;
};

class StagedSettings {
public:
    // `host` may be null (a window without an overlay); `view` must outlive the model.
    StagedSettings(std::string char_id, LoadHost* host, StagedSettingsView* view);

    // First build of the window: `loaded` is the safely loaded, sanitised settings object.
    // solid_background is set before the snapshot is taken, so an untouched window has nothing
    // to apply.
    void build(json loaded, json ui_state);
    // Rebuild for another character: paths move, the preview ends, solid_background untouched.
    void reload_for_char(const std::string& char_id, json loaded, json ui_state);

    void update_memory_value(const std::string& key, const json& new_value);
    void _check_changes();
    // APPLY. Returns false (and keeps everything staged) when the file cannot be written.
    bool save_to_file();
    bool _save_ui_state_keys();
    // Shows the staged settings live (the next load pass reads them).
    void set_preview();
    void clear_preview();

    // An ARMORY variant click: stages the choice, shows it live, and swaps the textures in
    // place when it can; otherwise (or when the swap fails) runs a full load pass.
    void stage_variant(const std::string& slot, const std::string& vid);

    void _export_look();
    void _import_look();
    void _warn_look(const std::string& msg);

    std::string char_id;
    std::string USER_JSON_PATH;
    std::string UI_STATE_PATH;
    JsonPtr user_settings = std::make_shared<json>(json::object());
    json _saved_settings = json::object();
    json ui_state = json::object();
    double _last_vram_print = 0.0;
    bool apply_enabled = false;

private:
    void set_paths();
    LoadHost* host_;
    StagedSettingsView* view_;
};

// The look snapshot of staged settings (keys looks never carry left out; badge and banner
// records without imported-image paths, which belong to the exporting machine).
json look_snapshot(const json& settings);
// A badge or banner record from a look, made safe to stage: pictures must be stock asset names
// or images in the program's own user-image folders, else the stock picture; the staged
// record's user_slots are kept, a look's never taken.
json sanitize_look_record(const std::string& key, const json& record, const json& staged_record);

}  // namespace osbn::character
