#pragma once
// Equip sounds of the ARMORY and the ambience parameters they take their volume from.
#include <functional>
#include <memory>
#include <string>

#include "base/json_io.h"
#include "character/load_host.h"

namespace osbn::character {

// Plays one gear sound by file name (the sound manager resolves it among the gear sounds and
// plays nothing when it cannot).
class GearSoundPlayer {
public:
    virtual ~GearSoundPlayer() = default;
    virtual void play(const std::string& filename, double volume) = 0;
};

// The program's gear sound player, installed at start-up (the sound manager's adapter). Until one
// is installed, equip sounds are resolved and logged but play nowhere.
void set_gear_sound_player(std::shared_ptr<GearSoundPlayer> player);
std::shared_ptr<GearSoundPlayer> gear_sound_player();

// A number from 0.0 to 1.0 for parameter `param_key` of the live configuration's `ambience`
// effect: the user's value for a parameter block (from the live preview of this character,
// else the published settings) when numeric, else the block's default; a bare number as is.
// `dflt` when the parameter is absent but the effect has parameters; 0.0 when the effect is
// missing, switched off or has no parameters.
double _read_ambience_param(const LiveState& live, const std::string& param_key, double dflt);

// The equip volume: the host's live value when `host_volume` answers, else the definition's
// ambience `equip_volume` (a block's default or a bare number, clamped), else 0.6.
double _equip_sound_volume(const json& core_settings, const std::function<double()>& host_volume);

// Resolves the variant's sound, then the item's, then silence, and plays it.
void _play_slot_sound(const json& core_settings, const std::string& slot, const std::string& item,
                      const std::string& variant_id, const std::function<double()>& host_volume, GearSoundPlayer& player);
// The same through the installed player (what the ARMORY's click handlers call).
void _play_slot_sound(const json& core_settings, const std::string& slot, const std::string& item,
                      const std::string& variant_id, const std::function<double()>& host_volume);

}  // namespace osbn::character
