#pragma once
// The ARMORY's equip sounds played through the sound manager: the character area names a gear
// sound's file name and volume, the sound manager finds the file among the gear sounds (loose or
// extracted from the packs) and hands one play command to the audio worker.
#include "character/equip_sounds.h"

namespace osbn {

class SoundManagerGearPlayer final : public character::GearSoundPlayer {
public:
    void play(const std::string& filename, double volume) override;
};

// Installs a SoundManagerGearPlayer as the program's gear sound player.
void install_gear_sound_player();

}  // namespace osbn
