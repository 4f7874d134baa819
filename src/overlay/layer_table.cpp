#include "overlay/layer_table.h"

#include <algorithm>
#include <stdexcept>

#include "animations/body/body_family.h"

namespace osbn::overlay {

const std::vector<LayerRow>& LAYER_MODULES() {
    static const std::vector<LayerRow> rows = {
        {"shadows", "layer_shadow", "LayerShadowRenderer"},
        {"cape", "cape_uv", "CapeUVRenderer"},
        {"dress", "cape_uv", "CapeUVRenderer"},
        {"dress2", "cape_uv", "CapeUVRenderer"},
        {"dress3", "cape_uv", "CapeUVRenderer"},
        {"dress4", "cape_uv", "CapeUVRenderer"},
        {"breathing", "breathing_uv", "BreathingUVRenderer"},
        {"feet", "feet_uv", "FeetUVRenderer"},
        {"head", "head_uv", "HeadUVRenderer"},
        {"backhair", "backhair_uv", "BackHairUVRenderer"},
        {"hair", "hair_uv", "HairUVRenderer"},
        {"eyebrow", "eyebrow_uv", "EyebrowUVRenderer"},
        {"eyes", "eyes_uv", "EyesUVRenderer"},
        {"lips_warp", "lips_warp_uv", "LipsWarpUVRenderer"},
        {"ears", "ears_uv", "EarsUVRenderer"},
        {"red_glow", "red_glow_uv", "RedGlowUVRenderer"},
        {"glow_blade", "glow_blade_uv", "RedGlowBladeRenderer"},
        {"flame_blade", "flame_blade_uv", "FlameBladeUVRenderer"},
        {"blade_lightning", "blade_lightning_uv", "BladeLightningRenderer"},
        {"nose_warp", "nose_warp_uv", "NoseWarpUVRenderer"},
        {"axe_sway", "axe_sway_uv", "AxeSwayUVRenderer"},
        {"mace_sway", "axe_sway_uv", "AxeSwayUVRenderer"},
        {"shield_sway", "axe_sway_uv", "AxeSwayUVRenderer"},
        {"pendant_sway", "axe_sway_uv", "AxeSwayUVRenderer"},
        {"arm_l", "arm_uv", "ArmUVRenderer"},
        {"arm_r", "arm_uv", "ArmUVRenderer"},
        {"spell_fragment", "spell_fragment_uv", "SpellFragmentUVRenderer"},
        {"hand_squeeze", "hand_squeeze_uv", "HandSqueezeUVRenderer"},
        {"fur_wind", "fur_wind_uv", "FurWindUVRenderer"},
        {"thorax_fur_wind", "fur_wind_uv", "FurWindUVRenderer"},
        {"abdomen_fur_wind", "fur_wind_uv", "FurWindUVRenderer"},
        {"head_fur_wind", "fur_wind_uv", "FurWindUVRenderer"},
        {"banner_base", "banner_uv", "BannerUVRenderer"},
        {"user_banner", "banner_uv", "BannerUVRenderer"},
        {"user_banner_inner", "banner_uv", "BannerUVRenderer"},
        {"badge_inner", "fur_wind_uv", "FurWindUVRenderer"},
        {"badge_base", "fur_wind_uv", "FurWindUVRenderer"},
        {"proboscis", "proboscis_uv", "ProboscisUVRenderer"},
        {"antenna_base_l_glue", "fur_wind_uv", "FurWindUVRenderer"},
        {"antenna_base_r_glue", "fur_wind_uv", "FurWindUVRenderer"},
        {"antenna_tip_l_glue", "fur_wind_uv", "FurWindUVRenderer"},
        {"antenna_tip_r_glue", "fur_wind_uv", "FurWindUVRenderer"},
        {"antenna_base_l_2_glue", "fur_wind_uv", "FurWindUVRenderer"},
        {"antenna_base_r_2_glue", "fur_wind_uv", "FurWindUVRenderer"},
        {"glitter", "glitter_emit_uv", "GlitterEmitUVRenderer"},
        {"sleep_z", "sleep_z_uv", "SleepZUVRenderer"},
        {"bloom", "bloom_uv", "BloomUVRenderer"},
        {"petals", "petal_emit_uv", "PetalEmitUVRenderer"},
        {"eyebrow_poly", "eyebrow_poly_uv", "EyebrowPolyUVRenderer"},
        {"hand", "hand_uv", "HandUVRenderer"},
        {"flower", "hand_uv", "HandUVRenderer"},
        {"mage_glow", "mage_glow_uv", "MageGlowUVRenderer"},
        {"mage_glow_poly", "mage_glow_poly_uv", "MageGlowPolyUVRenderer"},
        {"glow_cape", "glow_cape_uv", "GlowCapeUVRenderer"},
        {"upper_abdomen", "abdomen_uv", "AbdomenUVRenderer"},
        {"lower_abdomen", "abdomen_uv", "AbdomenUVRenderer"},
        {"antenna_base_l", "antenna_uv", "AntennaUVRenderer"},
        {"antenna_base_r", "antenna_uv", "AntennaUVRenderer"},
        {"antenna_tip_l", "antenna_uv", "AntennaUVRenderer"},
        {"antenna_tip_r", "antenna_uv", "AntennaUVRenderer"},
        {"antenna_base_l_2", "antenna_uv", "AntennaUVRenderer"},
        {"antenna_base_r_2", "antenna_uv", "AntennaUVRenderer"},
        {"wing_upper_l", "wing_uv", "WingUVRenderer"},
        {"wing_upper_r", "wing_uv", "WingUVRenderer"},
        {"wing_lower_l", "wing_uv", "WingUVRenderer"},
        {"wing_lower_r", "wing_uv", "WingUVRenderer"},
        {"thorax_upper", "hair_uv", "HairUVRenderer"},
        {"leg_top_left_1", "leg_uv", "LegUVRenderer"},
        {"leg_top_left_2", "leg_uv", "LegUVRenderer"},
        {"leg_top_left_3", "leg_uv", "LegUVRenderer"},
        {"leg_top_right_1", "leg_uv", "LegUVRenderer"},
        {"leg_top_right_2", "leg_uv", "LegUVRenderer"},
        {"leg_top_right_3", "leg_uv", "LegUVRenderer"},
        {"leg_mid_left_1", "leg_uv", "LegUVRenderer"},
        {"leg_mid_left_2", "leg_uv", "LegUVRenderer"},
        {"leg_mid_left_3", "leg_uv", "LegUVRenderer"},
        {"leg_mid_right_1", "leg_uv", "LegUVRenderer"},
        {"leg_mid_right_2", "leg_uv", "LegUVRenderer"},
        {"leg_mid_right_3", "leg_uv", "LegUVRenderer"},
        {"leg_bot_left_1", "leg_uv", "LegUVRenderer"},
        {"leg_bot_left_2", "leg_uv", "LegUVRenderer"},
        {"leg_bot_left_3", "leg_uv", "LegUVRenderer"},
        {"leg_bot_right_1", "leg_uv", "LegUVRenderer"},
        {"leg_bot_right_2", "leg_uv", "LegUVRenderer"},
        {"leg_bot_right_3", "leg_uv", "LegUVRenderer"},
    };
    return rows;
}

namespace {

const std::vector<RendererKind>* g_test_kinds = nullptr;

const std::vector<RendererKind>& builtin_kinds() {
    // One family list per family folder under animations/.
    static const std::vector<RendererKind> kinds = [] {
        std::vector<RendererKind> all;
        for (const std::vector<RendererKind>* family : {&anim::body_kinds()})
            all.insert(all.end(), family->begin(), family->end());
        return all;
    }();
    return kinds;
}

}  // namespace

const std::vector<RendererKind>& renderer_kinds() { return g_test_kinds ? *g_test_kinds : builtin_kinds(); }

void set_renderer_kinds_for_test(const std::vector<RendererKind>* kinds) { g_test_kinds = kinds; }

RendererFactory find_factory(const std::string& cls) {
    for (const auto& k : renderer_kinds())
        if (k.cls == cls) return k.factory;
    return nullptr;
}

std::vector<const RendererKind*> module_classes(const std::string& module) {
    std::vector<const RendererKind*> out;
    for (const auto& k : renderer_kinds())
        if (k.module == module) out.push_back(&k);
    std::sort(out.begin(), out.end(), [](const RendererKind* a, const RendererKind* b) { return a->cls < b->cls; });
    return out;
}

anim::RendererPtr build_layer(const LayerRow& row, const anim::RendererArgs& args) {
    RendererFactory f = find_factory(row.cls);
    if (!f) throw std::runtime_error(std::string("renderer kind ") + row.cls + " (" + row.unit + ") is not built into this program");
    anim::RendererPtr r = f(args);
    if (!r) throw std::runtime_error(std::string("factory of ") + row.cls + " returned nothing");
    return r;
}

}  // namespace osbn::overlay
