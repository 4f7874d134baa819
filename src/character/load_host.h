#pragma once
// What the character loader needs of the overlay host, and the host state it shares with it.
//
// The overlay host owns one LiveState and implements LoadHost. The load pass
// (character/load_pass.h), the fast variant swap (character/variant_swap.h) and the spell-fragment
// rule read and write the LiveState through live(); everything that touches windows, timers or
// the GL renderers goes through the virtual calls, which report failure by throwing.
//
// The live configuration, the published settings and the preview's staged settings are shared
// objects: several owners read the same map and some edit it in place (the fast swap, the
// configuration window's switches), so they are held by shared pointer, never copied.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json_io.h"

namespace osbn::character {

using JsonPtr = std::shared_ptr<json>;

// The configuration window's staged settings shown live on the character. `data` is the
// window's own staged object (shared, not copied), so later staged edits reach the next load
// pass without setting the preview again.
struct PreviewSettings {
    std::string char_id;
    JsonPtr data;
};

// One parsed core definition, kept pristine (never handed out, never modified).
struct CoreCacheEntry {
    json pristine;
    std::optional<double> mtime;  // seconds; absent when the path is no plain file
};

// What the ARMORY tab shows depends on these five items; the tab is rebuilt when they change.
struct ArmoryState {
    std::string loadout;   // canonical text of the settings' loadout object
    std::string variants;  // canonical text of the settings' variants object
    long long level = 0;
    std::string form;
    long long egg_phase = 0;
    bool operator==(const ArmoryState&) const = default;
};

// Host state shared by the load pass, the fast variant swap and the settings store.
// Fields named like the host's attributes; "absent" is null / nullopt / nullptr.
struct LiveState {
    // Identity and progression (from the server check-in; the hot swap moves them).
    std::string char_id = "dunmarch";
    json player_level;        // whole number; null = absent (counts as 1)
    json player_temperature;  // number; null = absent (counts as 0)
    json player_form;         // "egg", "form_1", ...; null = no forms
    bool player_heating = false;
    json player_egg_phase;    // written by each pass: non-zero integer or null

    // Flags owned by the start-up sequence, the hot swap and the bee.
    bool _initial_boot = false;       // the host's constructor sets it true; start-up clears it
    bool _swap_in_progress = false;
    bool _post_swap_pending = false;
    bool _post_expand_active = false;

    // Live preview channel (null = none); set and cleared by the configuration window.
    std::shared_ptr<PreviewSettings> preview_user_settings;

    // Published by every successful pass.
    JsonPtr hunter_cfg;  // live merged configuration; null until the first pass
    JsonPtr _user_data;  // the pass's settings copy (loadout fallbacks, forced variants, ...)
    json slot_enabled_state = json::object();    // slot -> bool
    json slot_available_state = json::object();  // slot -> bool
    std::optional<ArmoryState> _last_armory_state;
    json wallpaper_mode;                // the setting's value; null until a pass sets it
    std::optional<bool> efficient_mode;  // nullopt until a pass sets it (counts as true)

    // Master scale pair (also read by the frame pipeline and set by the hot swap).
    std::optional<double> _target_master_scale;
    std::optional<double> _current_master_scale;
    bool _lhj_master_scale_synced = false;

    // Load pass bookkeeping.
    bool _lhj_running = false;
    std::map<std::string, CoreCacheEntry> _core_data_cache;
};

// Implemented by the overlay host. Every call runs on the GUI thread; a failure throws.
class LoadHost {
public:
    virtual ~LoadHost() = default;

    virtual LiveState& live() = 0;

    // Frame pipeline: hand a scaled copy of live().hunter_cfg to every renderer (resizing the
    // window canvas unless skip_canvas), or show live()._current_master_scale behind a fade.
    virtual void _apply_current_scale(bool skip_canvas = false) = 0;
    virtual void _scale_transition() = 0;

    // Desktop integration: re-apply the window flags for live().wallpaper_mode; start or stop the
    // efficient-mode watcher for live().wallpaper_mode and live().efficient_mode.
    virtual void update_window_flags() = 0;
    virtual void _refresh_efficient_mode() = 0;

    // Configuration window: whether it exists and is shown; rebuild one of its tabs ("armory").
    virtual bool config_window_shown() = 0;
    virtual void _build_scroll_content(const std::string& tab_filter) = 0;

    // Debounced settings writer: takes its own deep copy of `data` now, writes it to `path`
    // 1000 ms after the last call. Returns at once.
    virtual void _schedule_settings_write(const std::string& path, const json& data) = 0;

    // anim_state: a number (0.0 when absent) and writing a boolean flag (egg_at_plateau).
    virtual double anim_number(const std::string& key) = 0;
    virtual void set_anim_flag(const std::string& key, bool value) = 0;

    // Each layer renderer's own configuration object, in the registry's order (the copies that
    // _apply_current_scale handed out). The fast variant swap edits them in place, so the
    // renderers see new texture and mask paths without a further call. May hold null entries.
    virtual std::vector<JsonPtr> renderer_configs() = 0;
};

}  // namespace osbn::character
