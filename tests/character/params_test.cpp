// Egg phase and exposed parameters.
#include <gtest/gtest.h>

#include "pass_helpers.h"

using osbn::json;
using osbn::test::PassRun;

namespace {

json block(json extra = json::object()) {
    json b = {{"ui_key", "k"}, {"default", 1.0}, {"min", 0}, {"max", 3.0}};
    for (auto& [k, v] : extra.items()) b[k] = v;
    return b;
}

json value_of(PassRun& r) { return r.out.core["effects"]["fx"]["params"]["k"]; }

}  // namespace

TEST(ExposedParams, EffectiveValueTable) {
    const json milestones = json::array({{{"level", 5}, {"max", 1.5}}, {{"level", 10}, {"max", 2.0}}});
    struct Case {
        const char* what;
        json blk;
        json user;  // null = no value
        json level;
        double want;
    } cases[] = {
        {"user value counts", block(), 2.5, 1, 2.5},
        {"no user value gives default", block(), nullptr, 1, 1.0},
        {"text number", block(), "0.75", 1, 0.75},
        {"text word gives default", block(), "abc", 1, 1.0},
        {"bool counts as 1", block(), true, 1, 1.0},
        {"within tolerance clamps", block({{"min", 0}, {"max", 1}, {"default", 0.5}}), 1.0000005, 1, 1.0},
        {"beyond tolerance resets", block({{"min", 0}, {"max", 1}, {"default", 0.5}}), 1.01, 1, 0.5},
        {"wide range tolerance", block({{"min", -500}, {"max", 500}, {"default", 0}}), 500.0004, 1, 500.0},
        {"level lock", block({{"level", 5}}), 2.5, 4, 1.0},
        {"level reached", block({{"level", 5}}), 2.5, 5, 2.5},
        {"milestones at 3", block({{"level_max", milestones}}), 2.5, 3, 1.0},
        {"milestones at 7", block({{"level_max", milestones}}), 2.5, 7, 1.5},
        {"milestones at 12", block({{"level_max", milestones}}), 2.5, 12, 2.0},
        {"reversed milestones: last reached in list order",
         block({{"level_max", json::array({{{"level", 10}, {"max", 2.0}}, {{"level", 5}, {"max", 1.5}}})}}), 2.5, 12, 1.5},
        {"above max resets before the ceiling",
         block({{"level_max", json::array({{{"level", 1}, {"max", 9.0}}})}}), 5.0, 12, 1.0},
        {"egg phase lock without a phase", block({{"egg_phase", 1}}), 2.5, 1, 1.0},
        {"egg phase 0 without a phase counts", block({{"egg_phase", 0}}), 2.5, 1, 2.5},
    };
    for (const auto& c : cases) {
        PassRun r;
        r.core = {{"effects", {{"fx", {{"params", {{"k", c.blk}}}}}}}};
        if (!c.user.is_null()) r.user["k"] = c.user;
        r.player.level = c.level;
        r.run();
        ASSERT_EQ(r.error, "") << c.what;
        EXPECT_DOUBLE_EQ(value_of(r).get<double>(), c.want) << c.what;
        EXPECT_DOUBLE_EQ(r.out.user["k"].get<double>(), c.want) << c.what;
    }
}

TEST(ExposedParams, FirstBlockGovernsAndListsAreNotSearched) {
    PassRun r;
    r.core = {{"effects",
               {{"a", {{"params", {{"w", {{"ui_key", "w"}, {"default", 1}, {"min", 0}, {"max", 2}}}}}}},
                {"b", {{"params", {{"w", {{"ui_key", "w"}, {"default", 5}, {"min", 0}, {"max", 10}}}}},
                       {"variants", json::array({{{"p", {{"ui_key", "inlist"}, {"default", 3}}}}})}}}}}};
    r.user = {{"w", 7}, {"inlist", 4}};
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.fx("a")["params"]["w"], 1.0);  // 7 is outside 0..2: default of the first block
    EXPECT_EQ(r.fx("b")["params"]["w"], 1.0);
    EXPECT_TRUE(r.fx("b")["variants"][0]["p"].is_object());
    EXPECT_FALSE(r.out.user.contains("inlist"));  // not exposed: stale
    EXPECT_TRUE(r.has_line("[Engine] Removing stale setting: inlist"));
}

TEST(ExposedParams, MissingRangeFailsThePass) {
    PassRun r;
    r.core = {{"p", {{"ui_key", "k"}, {"default", 1}}}};
    r.run();
    EXPECT_EQ(r.error, "'min'");
    r.core = {{"p", {{"ui_key", "k"}, {"default", 1}, {"level", 9}}}};  // locked: no range needed
    r.run();
    EXPECT_EQ(r.error, "");
}

// The settings file keeps the user's own value while a level lock or a level-earned ceiling
// holds the live value down; only unusable values are replaced.
TEST(ExposedParams, WriteBackKeepsUsersValueUnderLocksAndCeilings) {
    const json milestones = json::array({{{"level", 5}, {"max", 1.5}}, {{"level", 10}, {"max", 2.0}}});
    struct Case {
        const char* what;
        json blk;
        json user;
        int level;
        double live;
        json stored;
    } cases[] = {
        {"ceiling", block({{"level_max", milestones}}), 2.5, 3, 1.0, 2.5},
        {"level lock", block({{"level", 5}}), 2.5, 3, 1.0, 2.5},
        {"egg lock", block({{"egg_phase", 2}}), 2.5, 3, 1.0, 2.5},
        {"out of range", block(), 9.0, 3, 1.0, 1.0},
        {"not a number", block(), "abc", 3, 1.0, 1.0},
        {"text number stored as number", block(), "0.75", 3, 0.75, 0.75},
        {"absent gets default", block(), nullptr, 3, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        PassRun r;
        r.core = {{"effects", {{"fx", {{"params", {{"k", c.blk}}}}}}}};
        if (!c.user.is_null()) r.user["k"] = c.user;
        r.player.level = c.level;
        r.run();
        ASSERT_EQ(r.error, "") << c.what;
        EXPECT_DOUBLE_EQ(value_of(r).get<double>(), c.live) << c.what;
        ASSERT_TRUE(r.out.write_back) << c.what;
        EXPECT_EQ((*r.out.write_back)["k"], c.stored) << c.what;
    }
    // The user's 2.5 survives passes at level 3 and 7 and counts in full at 12.
    PassRun r;
    r.core = {{"effects", {{"fx", {{"params", {{"k", block({{"level_max", milestones}})}}}}}}}};
    r.user = {{"k", 2.5}};
    for (int lvl : {3, 7, 12}) {
        r.player.level = lvl;
        r.run();
        r.user = *r.out.write_back;
    }
    EXPECT_DOUBLE_EQ(value_of(r).get<double>(), 2.0);
    EXPECT_EQ(r.user["k"], 2.5);
}

TEST(EggPhase, PhaseFromTemperature) {
    const json phases = json::array({{{"min_temp", "abc"}, {"max_temp", 99}, {"phase", 9}},
                                     {{"min_temp", 0}, {"max_temp", 30}, {"phase", 1}},
                                     {{"min_temp", 31}, {"max_temp", 60}, {"phase", 2}},
                                     {{"min_temp", 55}, {"max_temp", 70}, {"phase", 3}},
                                     {{"min_temp", 80}, {"max_temp", 90}},
                                     {{"min_temp", 80}, {"max_temp", 99}, {"phase", 4}}});
    struct Case {
        json temp;
        json want;
    } cases[] = {{30, 1}, {31, 2}, {30.9, 1}, {58, 2}, {65, 3}, {61.5, 3}, {85, nullptr}, {95, 4}, {100, nullptr},
                 {nullptr, 1}, {false, 1}};
    for (const auto& c : cases) {
        PassRun r;
        r.core = {{"egg_phases", phases}};
        r.player.temperature = c.temp;
        r.run();
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.out.player_egg_phase, c.want) << c.temp.dump();
    }
    PassRun bad;
    bad.core = {{"egg_phases", json::array({5})}};
    bad.run();
    EXPECT_NE(bad.error, "");
    EXPECT_FALSE(bad.out.egg_phase_done);
}

TEST(EggPhase, OtherPhasesOffAndPlateau) {
    PassRun r;
    r.core = {{"egg_phases", json::array({{{"min_temp", 0}, {"max_temp", 30}, {"phase", 1}}})},
              {"effects", {{"p1", {{"egg_phase", 1}, {"enabled", true}}},
                           {"p2", {{"egg_phase", 2}, {"enabled", true}}},
                           {"p2off", {{"egg_phase", "2"}, {"enabled", false}}},
                           {"all", {{"enabled", true}}}}}};
    r.player.temperature = 10;
    r.player.form = "egg";
    r.run();
    EXPECT_TRUE(r.on("p1"));
    EXPECT_FALSE(r.on("p2"));
    EXPECT_FALSE(r.on("p2off"));
    EXPECT_TRUE(r.on("all"));
    EXPECT_EQ(r.out.egg_at_plateau, true);
    r.player.heating = true;
    r.run();
    EXPECT_EQ(r.out.egg_at_plateau, false);
    r.player.heating = false;
    r.player.form = "form_1";
    r.player.temperature = 50;  // no phase: p2 keeps its own switch
    r.run();
    EXPECT_EQ(r.out.egg_at_plateau, false);
    EXPECT_TRUE(r.on("p2"));
}
