// Links between renderers: who rides the head, hangs from the arms, samples the body, sits on a
// cape; the shared live-pose tables of the prop and hand families; the registry hand-out.
// Runs after the renderer set is built and again after every rebuild; each run sets every link
// afresh from the current registry.
#include "overlay/overlay_host.h"

#include "base/config_values.h"
#include "base/log_once.h"

namespace osbn::overlay {

namespace {

using anim::LinkRole;
using anim::LiveTableKind;

// Installs one shared table over a family: the first member's own non-empty table, else a new one.
void share_table(const LayerRegistry& reg, std::initializer_list<const char*> family, LiveTableKind kind) {
    anim::LiveTablePtr shared;
    for (const char* name : family) {
        LayerRenderer* r = reg.get(name);
        if (!r) continue;
        if (!shared) {
            anim::LiveTablePtr own = r->live_table(kind);
            shared = (own && !own->empty()) ? own : std::make_shared<anim::AnimMap>();
        }
        r->set_live_table(kind, shared);
    }
}

}  // namespace

// The glow cape's cape link, by the cape names of the live configuration's glow-cape effects,
// else the first cape-family layer present. Run by the wiring and after every configuration load,
// so the link follows the character's own effects.
static void wire_glow_cape(const LayerRegistry& reg, const json& cfg) {
    LayerRenderer* glow = reg.get("glow_cape");
    if (!glow) return;
    const json* effects = cfg::get(cfg, "effects");
    std::map<std::string, LayerRenderer*> by_name;
    std::set<std::string> wired;
    if (effects && effects->is_object()) {
        for (const auto& [name, block] : effects->items()) {
            if (!block.is_object()) continue;
            const json* layer = cfg::get(block, "layer");
            const std::string l = layer && layer->is_string() ? layer->get<std::string>() : std::string();
            if (LayerRenderer* r = reg.get(l)) by_name[name] = r;
        }
        for (const auto& [name, block] : effects->items()) {
            if (!block.is_object()) continue;
            const json* layer = cfg::get(block, "layer");
            if (!layer || !layer->is_string() || layer->get<std::string>() != "glow_cape") continue;
            const json* cn = cfg::get(block, "cape_name");
            const std::string cape = cn && cn->is_string() ? cn->get<std::string>() : std::string();
            if (cape.empty() || wired.count(cape) || !by_name.count(cape)) continue;
            glow->link(LinkRole::Cape, by_name[cape]);
            wired.insert(cape);
        }
    }
    if (wired.empty()) {
        for (const char* c : {"cape", "dress", "dress2", "dress3", "dress4"}) {
            if (LayerRenderer* r = reg.get(c)) {
                glow->link(LinkRole::Cape, r);
                break;
            }
        }
    }
}

void rewire_glow_cape(OverlayHost& host) {
    wire_glow_cape(host.layer_renderers, host.hunter_cfg ? *host.hunter_cfg : json::object());
}

void OverlayHost::_wire_renderer_dependencies() {
    const LayerRegistry& reg = layer_renderers;
    auto get = [&](const char* n) { return reg.get(n); };
    const LayerRegistry* regp = &layer_renderers;

    // 1. Head links.
    if (LayerRenderer* head = get("head"))
        for (const char* n : {"lips_warp", "eyebrow", "eyebrow_poly", "eyes", "backhair", "hair", "thorax_upper", "ears",
                              "nose_warp"})
            if (LayerRenderer* r = get(n)) r->link(LinkRole::Head, head);

    // 2. Glow cape.
    wire_glow_cape(reg, hunter_cfg ? *hunter_cfg : json::object());

    // 3-5. Hand squeeze's axe; spell fragment's cape and registry.
    if (get("hand_squeeze") && get("axe_sway")) get("hand_squeeze")->link(LinkRole::Axe, get("axe_sway"));
    if (get("spell_fragment") && get("cape")) get("spell_fragment")->link(LinkRole::Cape, get("cape"));
    if (get("spell_fragment")) get("spell_fragment")->set_registry(regp);

    // 6-7. Prop arms and the shared prop table.
    static const std::initializer_list<const char*> axe_family = {"axe_sway", "mace_sway", "shield_sway",
                                                                  "pendant_sway"};
    for (const char* n : axe_family) {
        LayerRenderer* r = get(n);
        if (!r) continue;
        if (get("arm_l")) r->link(LinkRole::Arm, get("arm_l"), "arm_l");
        if (get("arm_r")) r->link(LinkRole::Arm, get("arm_r"), "arm_r");
    }
    share_table(reg, axe_family, LiveTableKind::Live);

    // 8-10. Hand arms, shared hand table, flower arms.
    if (LayerRenderer* hand = get("hand")) {
        if (get("arm_l")) hand->link(LinkRole::Arm, get("arm_l"), "arm_l");
        if (get("arm_r")) hand->link(LinkRole::Arm, get("arm_r"), "arm_r");
    }
    share_table(reg, {"hand", "flower"}, LiveTableKind::EffectLive);
    if (LayerRenderer* flower = get("flower")) {
        if (get("arm_l")) flower->link(LinkRole::Arm, get("arm_l"), "arm_l");
        if (get("arm_r")) flower->link(LinkRole::Arm, get("arm_r"), "arm_r");
    }

    // 11. The hand as an arm for everyone else.
    if (LayerRenderer* hand = get("hand"))
        for (const auto& [k, r] : reg.entries())
            if (k != "hand" && k != "arm_l" && k != "arm_r") r->link(LinkRole::Arm, hand, "hand");

    // 12-14. Mage-glow arms, hand squeeze's hand and registry.
    if (LayerRenderer* mg = get("mage_glow")) {
        if (get("arm_l")) mg->link(LinkRole::Arm, get("arm_l"), "arm_l");
        if (get("arm_r")) mg->link(LinkRole::Arm, get("arm_r"), "arm_r");
    }
    if (get("hand_squeeze") && get("hand")) get("hand_squeeze")->link(LinkRole::Hand, get("hand"));
    if (get("hand_squeeze")) get("hand_squeeze")->set_registry(regp);

    // 15-18. Fur patches and their texture sources.
    LayerRenderer* breathing = get("breathing");
    if (LayerRenderer* r = get("fur_wind"); r && breathing) {
        r->link(LinkRole::BodySource, breathing);
        r->set_registry(regp);
    }
    if (LayerRenderer* r = get("thorax_fur_wind")) {
        LayerRenderer* src = get("thorax_upper") ? get("thorax_upper") : breathing;
        if (src) r->link(LinkRole::BodySource, src);
        r->set_registry(regp);
    }
    if (LayerRenderer* r = get("abdomen_fur_wind")) {
        LayerRenderer* src = get("upper_abdomen") ? get("upper_abdomen") : breathing;
        if (src) r->link(LinkRole::BodySource, src);
        r->set_registry(regp);
        if (get("upper_abdomen")) r->link(LinkRole::ParentAbdomen, get("upper_abdomen"));
    }
    if (LayerRenderer* r = get("head_fur_wind")) {
        LayerRenderer* src = get("head") ? get("head") : breathing;
        if (src) r->link(LinkRole::BodySource, src);
        r->set_registry(regp);
    }

    // 19. Badge and antenna-glue patches.
    for (const char* n : {"badge_base", "badge_inner", "antenna_base_l_glue", "antenna_base_r_glue", "antenna_tip_l_glue",
                          "antenna_tip_r_glue", "antenna_base_l_2_glue", "antenna_base_r_2_glue"}) {
        LayerRenderer* r = get(n);
        if (!r) continue;
        if (breathing) r->link(LinkRole::BodySource, breathing);
        r->set_registry(regp);
    }

    // 20. Banners.
    for (const char* n : {"banner_base", "user_banner", "user_banner_inner"}) {
        LayerRenderer* r = get(n);
        if (!r) continue;
        LayerRenderer* src = get("upper_abdomen") ? get("upper_abdomen") : breathing;
        if (src) r->link(LinkRole::BodySource, src);
        r->set_registry(regp);
        if (get("upper_abdomen")) r->link(LinkRole::ParentAbdomen, get("upper_abdomen"));
    }

    // 21. Named registry hand-outs.
    for (const char* n : {"head", "upper_abdomen", "glow_blade", "flame_blade", "glitter", "bloom", "petals", "shadows"})
        if (LayerRenderer* r = get(n)) r->set_registry(regp);

    // 22. Everyone takes the registry; a failure here only skips that renderer.
    for (const auto& [k, r] : reg.entries()) {
        try {
            r->set_registry(regp);
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "set_registry for " + k);
        }
    }

    // 23-24. Mage-glow breath masks; lower abdomen's parent.
    if (breathing) {
        if (get("mage_glow")) get("mage_glow")->link(LinkRole::BodySource, breathing);
        if (get("mage_glow_poly")) get("mage_glow_poly")->link(LinkRole::BodySource, breathing);
    }
    if (get("lower_abdomen") && get("upper_abdomen")) get("lower_abdomen")->link(LinkRole::ParentAbdomen, get("upper_abdomen"));

    // 25. Antennas.
    if (LayerRenderer* head = get("head"))
        for (const char* n : {"antenna_base_l", "antenna_base_r", "antenna_tip_l", "antenna_tip_r", "antenna_base_l_2",
                              "antenna_base_r_2"})
            if (LayerRenderer* r = get(n)) r->link(LinkRole::Head, head);
    if (get("antenna_tip_l") && get("antenna_base_l")) get("antenna_tip_l")->link(LinkRole::ParentAntenna, get("antenna_base_l"));
    if (get("antenna_tip_r") && get("antenna_base_r")) get("antenna_tip_r")->link(LinkRole::ParentAntenna, get("antenna_base_r"));
    if (get("antenna_base_l_2") && get("antenna_base_l")) get("antenna_base_l_2")->link(LinkRole::CloneSource, get("antenna_base_l"));
    if (get("antenna_base_r_2") && get("antenna_base_r")) get("antenna_base_r_2")->link(LinkRole::CloneSource, get("antenna_base_r"));
}

}  // namespace osbn::overlay
