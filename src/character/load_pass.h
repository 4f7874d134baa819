#pragma once
// The load pass: turns the active character's core definition, the user's per-character
// settings (or the configuration window's live preview) and the player's progression into the
// live merged configuration, publishes it on the host and hands it to the renderers.
//
// merge_definition() is the pure middle of the pass (no host, no files): it is what the tests
// drive directly. load_hunter_json() is the whole pass with its re-entry guard, core-definition
// cache, settings source, error frame, publishing and master-scale step.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json_io.h"
#include "character/load_host.h"

namespace osbn::character {

using LogFn = std::function<void(const std::string&)>;
using ExistsFn = std::function<bool(const std::string&)>;

// The player's progression as the host holds it (null = absent).
struct PlayerState {
    json level;        // counts as 1 when absent
    json temperature;  // counts as 0 when absent
    json form;         // null = no forms
    bool heating = false;
};

// Host flags that decide the settings write-back.
struct HostFlags {
    bool initial_boot = false;
    bool swap_in_progress = false;
    bool post_swap_pending = false;
};

struct MergeInput {
    json core;                   // the pass's own deep copy of the core definition
    json user;                   // the pass's own copy of the settings (an object)
    bool is_live_preview = false;
    PlayerState player;
    HostFlags flags;
    ExistsFn exists;             // asset presence (the asset reader's exists)
    std::string char_dir;        // the active character's asset folder (INT_CHAR_DIR)
    std::string user_path;       // where the write-back goes
};

struct MergeOutput {
    json core;  // the merged configuration (hunter_cfg to be)
    json user;  // the settings copy (_user_data to be)
    // Side effects that stand even when a later phase fails:
    bool egg_phase_done = false;
    json player_egg_phase;                 // valid when egg_phase_done
    std::optional<bool> egg_at_plateau;    // set when worked out
    std::optional<json> write_back;        // settings to hand to the debounced writer
    std::vector<std::string> lines;        // log lines in order (the diagnostic ones only when
                                           // not a live-preview pass)
};

// Phases 4 to 15 of the pass on `in`'s working copies. Fills `out` as it goes and throws on a
// fatal data error (what was filled in before stays valid for the caller's error frame).
void merge_definition(MergeInput in, MergeOutput& out);

// The whole pass. Paths default to the active character's core definition and settings file.
// Returns at once when a pass is already running.
void load_hunter_json(LoadHost& host, std::optional<std::string> core_path = std::nullopt,
                      std::optional<std::string> user_path = std::nullopt);

// Slot maps of a published configuration: (slot_enabled_state, slot_available_state).
// fill_slot_maps writes into the given maps as it goes (a failure leaves what it wrote).
void fill_slot_maps(const json& cfg, json& enabled, json& available);
std::pair<json, json> slot_maps(const json& cfg);

// ARMORY state of a settings copy; throws when loadout or variants is set but is not an object.
ArmoryState armory_state(const json& user, long long level, const json& form, const json& egg_phase);

// Spell fragments follow their runes, in place. Without settings only the switching off runs;
// with them a fragment whose rune is on again is restored when its stored switch says so.
// Returns whether any fragment changed. Lines go to `dbg` (osbn::log when empty).
bool _enforce_spell_fragment_dependencies(json& effects, const json* user_settings = nullptr,
                                          const LogFn& dbg = {});
// The same on the host's live configuration (what the configuration window's switches call).
bool _enforce_spell_fragment_dependencies(LoadHost& host, const json* user_settings = nullptr,
                                          const LogFn& dbg = {});

// Live path of a texture path for an effect whose asset_root is `asset_root`.
std::string live_texture_path(const json& asset_root, const std::string& path);

// Python-style path join used for asset paths (an absolute second part replaces the first).
std::string path_join(const std::string& a, const std::string& b);

}  // namespace osbn::character
