#include "audio/gear_sound_player.h"

#include <memory>

#include "audio/sound_effects.h"

namespace osbn {

void SoundManagerGearPlayer::play(const std::string& filename, double volume) {
    SoundManager::play(filename, SoundManager::GEAR_SOUNDS_DIR(), volume);
}

void install_gear_sound_player() { character::set_gear_sound_player(std::make_shared<SoundManagerGearPlayer>()); }

}  // namespace osbn
