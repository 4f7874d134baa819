// The layer table against its published rows: count, order, classes and their source units.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "overlay/layer_table.h"

using osbn::overlay::LAYER_MODULES;

TEST(LayerTable, HasTheRowsInConstructionOrder) {
    const std::vector<std::string> expected = {
        "shadows", "cape", "dress", "dress2", "dress3", "dress4", "breathing", "feet", "head", "backhair", "hair",
        "eyebrow", "eyes", "lips_warp", "ears", "red_glow", "glow_blade", "flame_blade", "blade_lightning",
        "nose_warp", "axe_sway", "mace_sway", "shield_sway", "pendant_sway", "arm_l", "arm_r", "spell_fragment",
        "hand_squeeze", "fur_wind", "thorax_fur_wind", "abdomen_fur_wind", "head_fur_wind", "banner_base",
        "user_banner", "user_banner_inner", "badge_inner", "badge_base", "proboscis", "antenna_base_l_glue",
        "antenna_base_r_glue", "antenna_tip_l_glue", "antenna_tip_r_glue", "antenna_base_l_2_glue",
        "antenna_base_r_2_glue", "glitter", "sleep_z", "bloom", "petals", "eyebrow_poly", "hand", "flower",
        "mage_glow", "mage_glow_poly", "glow_cape", "upper_abdomen", "lower_abdomen", "antenna_base_l",
        "antenna_base_r", "antenna_tip_l", "antenna_tip_r", "antenna_base_l_2", "antenna_base_r_2",
        "wing_upper_l", "wing_upper_r", "wing_lower_l", "wing_lower_r", "thorax_upper", "leg_top_left_1",
        "leg_top_left_2", "leg_top_left_3", "leg_top_right_1", "leg_top_right_2", "leg_top_right_3",
        "leg_mid_left_1", "leg_mid_left_2", "leg_mid_left_3", "leg_mid_right_1", "leg_mid_right_2",
        "leg_mid_right_3", "leg_bot_left_1", "leg_bot_left_2", "leg_bot_left_3", "leg_bot_right_1",
        "leg_bot_right_2", "leg_bot_right_3"};
    ASSERT_EQ(LAYER_MODULES().size(), 85u);
    ASSERT_EQ(expected.size(), 85u);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(LAYER_MODULES()[i].layer, expected[i]) << i;
}

TEST(LayerTable, ThirtySixClassesEachWithOneSourceUnit) {
    // class -> (unit, rows) as published, in order of first row.
    const std::vector<std::tuple<std::string, std::string, int>> classes = {
        {"LayerShadowRenderer", "layer_shadow", 1}, {"CapeUVRenderer", "cape_uv", 5},
        {"BreathingUVRenderer", "breathing_uv", 1}, {"FeetUVRenderer", "feet_uv", 1},
        {"HeadUVRenderer", "head_uv", 1}, {"BackHairUVRenderer", "backhair_uv", 1},
        {"HairUVRenderer", "hair_uv", 2}, {"EyebrowUVRenderer", "eyebrow_uv", 1},
        {"EyesUVRenderer", "eyes_uv", 1}, {"LipsWarpUVRenderer", "lips_warp_uv", 1},
        {"EarsUVRenderer", "ears_uv", 1}, {"RedGlowUVRenderer", "red_glow_uv", 1},
        {"RedGlowBladeRenderer", "glow_blade_uv", 1}, {"FlameBladeUVRenderer", "flame_blade_uv", 1},
        {"BladeLightningRenderer", "blade_lightning_uv", 1}, {"NoseWarpUVRenderer", "nose_warp_uv", 1},
        {"AxeSwayUVRenderer", "axe_sway_uv", 4}, {"ArmUVRenderer", "arm_uv", 2},
        {"SpellFragmentUVRenderer", "spell_fragment_uv", 1}, {"HandSqueezeUVRenderer", "hand_squeeze_uv", 1},
        {"FurWindUVRenderer", "fur_wind_uv", 12}, {"BannerUVRenderer", "banner_uv", 3},
        {"ProboscisUVRenderer", "proboscis_uv", 1}, {"GlitterEmitUVRenderer", "glitter_emit_uv", 1},
        {"SleepZUVRenderer", "sleep_z_uv", 1}, {"BloomUVRenderer", "bloom_uv", 1},
        {"PetalEmitUVRenderer", "petal_emit_uv", 1}, {"EyebrowPolyUVRenderer", "eyebrow_poly_uv", 1},
        {"HandUVRenderer", "hand_uv", 2}, {"MageGlowUVRenderer", "mage_glow_uv", 1},
        {"MageGlowPolyUVRenderer", "mage_glow_poly_uv", 1}, {"GlowCapeUVRenderer", "glow_cape_uv", 1},
        {"AbdomenUVRenderer", "abdomen_uv", 2}, {"AntennaUVRenderer", "antenna_uv", 6},
        {"WingUVRenderer", "wing_uv", 4}, {"LegUVRenderer", "leg_uv", 18}};
    ASSERT_EQ(classes.size(), 36u);

    std::vector<std::string> first_seen;
    std::map<std::string, std::set<std::string>> units;
    std::map<std::string, int> rows;
    std::set<std::string> names;
    for (const auto& r : LAYER_MODULES()) {
        if (!rows.count(r.cls)) first_seen.push_back(r.cls);
        rows[r.cls]++;
        units[r.cls].insert(r.unit);
        EXPECT_TRUE(names.insert(r.layer).second) << "duplicate layer " << r.layer;
    }
    ASSERT_EQ(first_seen.size(), 36u);
    for (size_t i = 0; i < classes.size(); ++i) {
        const auto& [cls, unit, n] = classes[i];
        EXPECT_EQ(first_seen[i], cls);
        EXPECT_EQ(rows[cls], n) << cls;
        EXPECT_EQ(units[cls], std::set<std::string>{unit}) << cls;
    }
    // Neck and shoulder warps have no row.
    EXPECT_FALSE(names.count("neck_warp"));
    EXPECT_FALSE(names.count("shoulder_warp"));
}

TEST(LayerTable, RowWithoutABuiltKindFailsToBuild) {
    std::vector<osbn::overlay::RendererKind> none;
    osbn::overlay::set_renderer_kinds_for_test(&none);
    EXPECT_THROW(osbn::overlay::build_layer(LAYER_MODULES()[0], {}), std::runtime_error);
    osbn::overlay::set_renderer_kinds_for_test(nullptr);
}

// What every later kind must keep true: one row per layer name, one source unit per class, and
// every row's class either built into the program (with the row's unit as its module) or still
// waiting for its kind. A new kind moves its class from the waiting list to its family's list.
TEST(LayerTable, InvariantsEveryNewKindKeeps) {
    const std::set<std::string> not_yet_built = {
        "LayerShadowRenderer", "CapeUVRenderer", "HeadUVRenderer", "BackHairUVRenderer", "HairUVRenderer",
        "EyebrowUVRenderer", "EyesUVRenderer", "LipsWarpUVRenderer", "EarsUVRenderer", "RedGlowUVRenderer",
        "RedGlowBladeRenderer", "FlameBladeUVRenderer", "BladeLightningRenderer", "NoseWarpUVRenderer",
        "AxeSwayUVRenderer", "ArmUVRenderer", "SpellFragmentUVRenderer", "HandSqueezeUVRenderer", "FurWindUVRenderer",
        "BannerUVRenderer", "ProboscisUVRenderer", "GlitterEmitUVRenderer", "SleepZUVRenderer", "BloomUVRenderer",
        "PetalEmitUVRenderer", "EyebrowPolyUVRenderer", "HandUVRenderer", "MageGlowUVRenderer",
        "MageGlowPolyUVRenderer", "GlowCapeUVRenderer", "AbdomenUVRenderer", "AntennaUVRenderer", "WingUVRenderer",
        "LegUVRenderer"};
    std::set<std::string> names;
    std::map<std::string, std::string> unit_of;
    for (const auto& r : LAYER_MODULES()) {
        EXPECT_TRUE(names.insert(r.layer).second) << "duplicate layer " << r.layer;
        const auto [it, fresh] = unit_of.emplace(r.cls, r.unit);
        EXPECT_TRUE(fresh || it->second == r.unit) << r.cls << " in two units";
    }
    std::set<std::string> built;
    for (const auto& k : osbn::overlay::renderer_kinds()) {
        EXPECT_TRUE(built.insert(k.cls).second) << "kind listed twice: " << k.cls;
        EXPECT_NE(k.factory, nullptr) << k.cls;
        if (unit_of.count(k.cls)) EXPECT_EQ(k.module, "animations.general." + unit_of[k.cls]) << k.cls;
        EXPECT_FALSE(not_yet_built.count(k.cls)) << k.cls << " is built: take it off the waiting list";
    }
    for (const auto& [cls, unit] : unit_of)
        EXPECT_TRUE(built.count(cls) || not_yet_built.count(cls)) << cls << " is neither built nor waiting";
}
