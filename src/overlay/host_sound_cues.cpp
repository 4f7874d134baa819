// Per-frame sound cues of the overlay. Silent until the sound manager drives them.
#include "overlay/overlay_host.h"

namespace osbn::overlay {

void OverlayHost::_audio_check_char_switch() {}
void OverlayHost::_update_master_volume() {}
void OverlayHost::_update_background_sound() {}
void OverlayHost::_update_walk_sound() {}
void OverlayHost::_update_wing_rubbing_sound() {}
void OverlayHost::_update_hovering_sound() {}
void OverlayHost::_update_first_bloom_sound() {}

}  // namespace osbn::overlay
