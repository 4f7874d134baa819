#pragma once
// Internal to the load pass: the working state one pass hands from phase to phase.
#include <string>

#include "character/load_pass.h"
#include "base/config_values.h"
#include "character/pyvalue.h"

namespace osbn::character::detail {

// An error of the pass's data (ends the pass in its error frame with this message).
struct PassError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PassCtx {
    PassCtx(json& core_, json& user_, MergeOutput& out_) : core(core_), user(user_), out(out_) {}
    json& core;
    json& user;
    bool preview = false;
    PlayerState player;
    HostFlags flags;
    ExistsFn exists;
    std::string char_dir;
    std::string user_path;
    MergeOutput& out;
    json exposed_map = json::object();  // ui_key -> {paths, law}
    json egg_phase;                     // null or non-zero integer
    json stored = json::object();       // ui_key -> the value the settings file keeps

    void log(const std::string& line) { out.lines.push_back(line); }
    // The diagnostic log: silent on a live-preview pass.
    void dbg(const std::string& line) {
        if (!preview) out.lines.push_back(line);
    }
    LogFn dbg_fn() {
        return [this](const std::string& l) { dbg(l); };
    }

    // The player's level as the pass compares it: the host's value, 1 when absent.
    json level_raw() const { return player.level.is_null() ? json(1) : player.level; }
    std::string level_text() const { return pyv::str(level_raw()); }
    // level <= player level (a text player level cannot be compared and fails the pass).
    bool unlocked(int64_t level) const;
    // level > player level
    bool above_player(int64_t level) const { return !unlocked(level); }

    json& effects();  // core["effects"], an empty object when missing
};

void phase_egg(PassCtx& c);            // 4.103
void phase_exposed_scan(PassCtx& c);   // 4.104 step 4
void phase_exposed_apply(PassCtx& c);  // 4.104 step 7 (and the write-back values)
void phase_stale(PassCtx& c);          // 4.105 stale keys and write-back
void phase_switches(PassCtx& c);       // 4.105 switches
void phase_badge_banner(PassCtx& c);   // 4.106
void phase_loadout(PassCtx& c);        // 4.107 - 4.109
void phase_egg_textures(PassCtx& c);   // 4.110
void phase_variants(PassCtx& c);       // 4.111
void phase_level_gates(PassCtx& c);    // 4.112 + 3.203

bool is_absolute_path(const std::string& p);
std::string form_dir(const std::string& char_dir, const json& form);

}  // namespace osbn::character::detail
