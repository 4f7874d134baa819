// Per-frame sound cues of the overlay: the host hands its state to the overlay's sounds
// (audio/overlay_sound.h), which drive the sound manager.
#include "audio/overlay_sound.h"
#include "overlay/overlay_desk.h"
#include "overlay/overlay_host.h"

namespace osbn::overlay {

namespace {

class HostSoundView : public osbn::OverlaySoundHost {
public:
    explicit HostSoundView(OverlayHost& h) : h_(h) {}
    std::string char_id() const override { return h_.char_id; }
    const json& hunter_cfg() const override { return h_.hunter_cfg ? *h_.hunter_cfg : empty(); }
    const json& user_data() const override { return h_.live_state._user_data ? *h_.live_state._user_data : empty(); }
    std::optional<double> anim_number(const std::string& key) const override {
        if (!h_.anim_state || !h_.anim_state->has(key)) return std::nullopt;
        return h_.anim_state->number(key, 0.0);
    }
    bool display_is_off() const override { return h_.display_is_off(); }
    bool click_through_mode() const override { return h_.click_through_mode(); }
    std::optional<QRect> window_geometry() const override { return QRect(h_.x(), h_.y(), h_.width(), h_.height()); }

private:
    static const json& empty() {
        static const json e = json::object();
        return e;
    }
    OverlayHost& h_;
};

}  // namespace

std::unique_ptr<osbn::OverlaySoundHost> _make_sound_host(OverlayHost& host) { return std::make_unique<HostSoundView>(host); }

void OverlayHost::_audio_check_char_switch() { sound->_audio_check_char_switch(); }
void OverlayHost::_update_master_volume() { sound->_update_master_volume(); }
void OverlayHost::_update_background_sound() { sound->_update_background_sound(); }
void OverlayHost::_update_walk_sound() { sound->_update_walk_sound(); }
void OverlayHost::_update_wing_rubbing_sound() { sound->_update_wing_rubbing_sound(); }
void OverlayHost::_update_hovering_sound() { sound->_update_hovering_sound(); }
void OverlayHost::_update_first_bloom_sound() { sound->_update_first_bloom_sound(); }

}  // namespace osbn::overlay
