// The wing master and the shadow-source selections of the frame composition.
#include <gtest/gtest.h>

#include "overlay/composition_select.h"

using namespace osbn;

TEST(CompositionSelect, WingMasterIsTheFirstOnItsLayer) {
    const json effects = {{"odd", 5},
                          {"wing_a", {{"layer", "wing_upper_l"}, {"enabled", false}, {"params", {{"lift_scale_amt", 0.05}}}}},
                          {"wing_b", {{"layer", "wing_upper_l"}, {"enabled", true}}}};
    EXPECT_EQ(_find_wing_master_effect(effects)["params"]["lift_scale_amt"], 0.05);
    EXPECT_EQ(_find_wing_master_effect(json::object()), json::object());
    EXPECT_EQ(_find_wing_master_effect(json{{"x", "text"}}), json::object());
}

TEST(CompositionSelect, ActiveEffectOnLayer) {
    json effects = {{"axe", {{"layer", "axe_sway"}, {"enabled", false}}},
                    {"str", "text"},
                    {"axe_2", {{"layer", "axe_sway"}, {"enabled", true}}},
                    {"glow", {{"layer", "other"}, {"enabled", true}}}};
    EXPECT_EQ(_find_active_effect_on_layer(effects, "axe_sway"), "axe_2");
    effects["axe_2"]["enabled"] = false;
    EXPECT_EQ(_find_active_effect_on_layer(effects, "axe_sway"), std::nullopt);
    // Matching by the effect's own name although its layer differs.
    EXPECT_EQ(_find_active_effect_on_layer(effects, "glow"), "glow");
    EXPECT_EQ(_find_active_effect_on_layer(json::object(), "glow"), std::nullopt);
}

TEST(CompositionSelect, ShadowQueueRules) {
    json effects = {{"axe", {{"layer", "axe_sway"}, {"enabled", false}}},
                    {"axe_2", {{"layer", "axe_sway"}, {"enabled", true}}},
                    {"body", {{"enabled", true}, {"compute_only", true}}},
                    {"feet", {{"enabled", true}}}};
    EXPECT_TRUE(shadow_source_allows(effects, json{{"shadow_for", "axe"}}));
    effects["axe_2"]["enabled"] = false;
    EXPECT_FALSE(shadow_source_allows(effects, json{{"shadow_for", "axe"}}));
    EXPECT_FALSE(shadow_source_allows(effects, json{{"shadow_for", "body"}}));
    EXPECT_TRUE(shadow_source_allows(effects, json{{"shadow_for", "feet"}}));
}
