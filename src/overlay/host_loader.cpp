// The live configuration: the definition loader's pass, and the host services it calls.
#include "base/log.h"
#include "character/load_pass.h"
#include "overlay/overlay_host.h"
#include "base/log_once.h"

namespace osbn::overlay {

void OverlayHost::load_hunter_json() {
    try {
        character::load_hunter_json(*this);
    } catch (const std::exception& e) {
        osbn::log("[Overlay] Smart Loader Error: " + std::string(e.what()));
    }
    if (!hunter_cfg) hunter_cfg = std::make_shared<json>(json::object());
    // The glow cape follows the capes this character's own effects name.
    rewire_glow_cape(*this);
    if (pacer) _sync_scale_to_pacer();
}

double OverlayHost::anim_number(const std::string& key) {
    try {
        return anim_state->number(key, 0.0);
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "anim_number(" + key + ")");
        return 0.0;
    }
}

void OverlayHost::set_anim_flag(const std::string& key, bool value) { anim_state->set(key, value); }

std::vector<JsonPtr> OverlayHost::renderer_configs() {
    std::vector<JsonPtr> out;
    out.reserve(layer_renderers.size());
    for (const auto& [name, r] : layer_renderers.entries()) out.push_back(r->hunter_cfg());
    return out;
}

}  // namespace osbn::overlay
