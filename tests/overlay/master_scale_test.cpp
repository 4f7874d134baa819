// Effective master scale and the scaled copy of effect and spell configurations.
#include <gtest/gtest.h>

#include "overlay/master_scale.h"

using namespace osbn;

TEST(MasterScale, EffectiveScaleTable) {
    struct Row {
        json cfg;
        double expect;
    } rows[] = {
        {json::object(), 1.0},
        {json{{"master_scale", {{"default", 0.8}, {"ui_key", "s"}}}}, 0.8},
        {json{{"master_scale", {{"ui_key", "s"}}}}, 1.0},
        {json{{"master_scale", 1.5}, {"master_scale_factor", 2}}, 3.0},
        {json{{"master_scale", 1.5}, {"master_scale_factor", "big"}}, 1.5},
        {json{{"master_scale", 1.5}, {"master_scale_factor", "2"}}, 3.0},
    };
    for (const auto& r : rows) {
        ScaleState st;
        EXPECT_DOUBLE_EQ(get_master_scale(r.cfg, st, 0.0), r.expect) << r.cfg.dump();
        EXPECT_TRUE(st.current_master_scale && st.target_master_scale);
    }
}

TEST(MasterScale, NectarShrinkUsesRenderedValueOnlyWhileEasing) {
    ScaleState st;
    st.current_master_scale = 2.0;
    st.nectar_scale_mul = 0.5;
    st.nectar_scale_render = 0.8;
    EXPECT_DOUBLE_EQ(get_master_scale(json::object(), st, 0.5), 1.0);  // 0.5 is not active
    EXPECT_DOUBLE_EQ(get_master_scale(json::object(), st, 0.51), 1.6);
    st.post_expand_active = true;
    EXPECT_DOUBLE_EQ(get_master_scale(json::object(), st, 0.0), 1.6);
    st.nectar_scale_render.reset();
    EXPECT_DOUBLE_EQ(get_master_scale(json::object(), st, 0.0), 1.0);
}

TEST(MasterScale, ApplyReturnsTheInputWhenNothingChanges) {
    const json cfg = {{"transform", {{"offset_y", 3}}}};
    json storage;
    EXPECT_EQ(&apply_master_scale(cfg, 1.0, storage), &cfg);
    const json& c = apply_master_scale(cfg, 1.0, storage, true, 5.0);
    EXPECT_NE(&c, &cfg);
    EXPECT_DOUBLE_EQ(c["transform"]["offset_y"].get<double>(), 8.0);
    const json text = "not a map";
    EXPECT_EQ(&apply_master_scale(text, 2.0, storage), &text);
}

TEST(MasterScale, ApplyScalesSizeOffsetsAndScale) {
    const json cfg = {{"display", {{"width", 500}, {"height", 1400}, {"anchor", "x"}}},
                      {"transform", {{"offset_x", 10}, {"offset_y", 20}, {"scale", 1.5}}},
                      {"texture", "a.png"}};
    const json before = cfg;
    json storage;
    const json& c = apply_master_scale(cfg, 2.0, storage, true);
    EXPECT_EQ(c["display"], (json{{"width", 1000.0}, {"height", 2800.0}, {"anchor", "x"}}));
    EXPECT_EQ(c["transform"], (json{{"offset_x", 20.0}, {"offset_y", 40.0}, {"scale", 1.5}}));
    EXPECT_EQ(c["texture"], "a.png");
    EXPECT_EQ(cfg, before);  // input untouched

    const json bare = {{"name", "x"}};
    EXPECT_EQ(apply_master_scale(bare, 2.0, storage, true)["transform"], (json{{"offset_y", 0.0}, {"scale", 2.0}}));
    EXPECT_EQ(apply_master_scale(bare, 2.0, storage, false)["transform"], (json{{"offset_y", 0.0}}));
}

TEST(MasterScale, BadDataFails) {
    json storage;
    EXPECT_THROW(apply_master_scale(json{{"display", 5}}, 2.0, storage), std::invalid_argument);
    EXPECT_THROW(apply_master_scale(json{{"transform", {{"offset_x", "left"}}}}, 2.0, storage), std::invalid_argument);
}
