// Egg-phase textures and masks; variant application.
#include <gtest/gtest.h>

#include "pass_helpers.h"

using osbn::json;
using osbn::test::PassRun;

TEST(EggTextures, PhaseVariantFilesAndPeek) {
    PassRun r;
    r.core = {{"egg_phases", json::array({{{"min_temp", 0}, {"max_temp", 30}, {"phase", 1}}})},
              {"effects",
               {{"shell", {{"asset_root", "/egg\\"}, {"texture", "egg/base.png"}, {"inside_texture", "egg/in0.png"},
                           {"variants", json::array({{{"egg_phase", 2}, {"texture", "x.png"}},
                                                     {{"egg_phase", 1}, {"texture", "egg\\p1.png"}, {"mask", "m1.png"},
                                                      {"inside_texture", "egg/in1.png"}},
                                                     {{"egg_phase", 1}, {"texture", "egg/never.png"}}})}}},
                {"glow", {{"texture", "g.png"}, {"variants", json::array({{{"egg_phase", 1}, {"mask", "gm.png"},
                                                                            {"inside_texture", "gone.png"}}})}}}}}};
    r.files = {"CH/egg\\p1.png", "CH/egg/m1.png", "CH/gm.png"};
    r.player.temperature = 5;
    r.preview = true;  // these lines are written on preview passes too
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.out.core["textures"]["shell"], "egg\\p1.png");
    EXPECT_EQ(r.fx("shell")["texture"], "p1.png");
    EXPECT_EQ(r.fx("shell")["mask"], "m1.png");
    EXPECT_FALSE(r.fx("shell").contains("inside_texture"));
    EXPECT_EQ(r.fx("glow")["mask"], "gm.png");
    EXPECT_EQ(r.fx("glow")["texture"], "g.png");
    const std::vector<std::string> want = {
        "[EggPhase] shell texture -> phase_1 (egg\\p1.png)",
        "[EggPhase] shell mask -> phase_1 (m1.png)",
        "[EggPhase] shell inside_texture phase 1 missing: CH/egg/in1.png \u2014 peek disabled",
        "[EggPhase] glow mask -> phase_1 (gm.png)",
        "[EggPhase] glow inside_texture phase 1 missing: CH/gone.png \u2014 peek disabled",
    };
    EXPECT_EQ(r.out.lines, want);

    r.player.temperature = 50;  // no phase: nothing changes, nothing logged
    r.run();
    EXPECT_TRUE(r.out.lines.empty());
    EXPECT_EQ(r.fx("shell")["inside_texture"], "egg/in0.png");
}

namespace {
json cape_core() {
    return {{"effects",
             {{"cape_a", {{"ui_slot", "cape"}, {"enabled", false}, {"variants", json::array({{{"id", "x"}}})}}},
              {"cape_b", {{"ui_slot", "cape"}, {"enabled", true}, {"asset_root", "capes/"},
                          {"texture", "base.png"},
                          {"variants", json::array({{{"id", "red"}, {"texture", "capes\\red.png"},
                                                     {"textures", {{"trim", "trim/red.png"}, {"nolayer", "n.png"}}},
                                                     {"masks", {{"trim", "m/red.png"}, {"ghost", "m/g.png"}}},
                                                     {"disables", {"sparkle"}}, {"enables", {"sparkle", "ember"}}},
                                                    {{"id", "gold"}, {"level", "3"}, {"texture", "capes/gold.png"}},
                                                    {{"id", "lost"}, {"texture", "capes/lost.png"}, {"enables", {"ember"}}}})}}},
              {"trim", {{"asset_root", "trim"}, {"texture", "trim/base.png"}}},
              {"sparkle", {{"enabled", false}}},
              {"ember", {{"enabled", false}}}}}};
}
}  // namespace

TEST(Variants, AppliedToTheEnabledOwner) {
    PassRun r;
    r.core = cape_core();
    r.files = {"CH/form_3/capes\\red.png", "CH/form_3/trim/red.png", "CH/form_3/n.png", "CH/form_3/m/red.png",
               "CH/form_3/m/g.png", "CH/form_3/capes/gold.png"};
    r.player.form = "form_3";
    r.user = {{"variants", {{"cape", "red"}}}, {"loadout", {{"cape", "cape_b"}}}};
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.out.core["textures"]["cape_b"], "capes\\red.png");
    EXPECT_EQ(r.fx("cape_b")["texture"], "red.png");
    EXPECT_EQ(r.out.core["textures"]["trim"], "trim/red.png");
    EXPECT_EQ(r.fx("trim")["texture"], "red.png");
    EXPECT_EQ(r.out.core["textures"]["nolayer"], "n.png");
    EXPECT_EQ(r.fx("trim")["mask"], "m/red.png");
    EXPECT_TRUE(r.on("sparkle"));
    EXPECT_TRUE(r.on("ember"));
    EXPECT_TRUE(r.has_line("[Variant] cape_b -> red (capes\\red.png)"));
    EXPECT_TRUE(r.has_line("[Variant] cape_b -> red -> nolayer (n.png)"));
    EXPECT_TRUE(r.has_line("[Variant] cape_b -> red -> ghost mask=(m/g.png)"));
    EXPECT_TRUE(r.has_line("[Variant] disabled sparkle (variant=red)"));

    // Level "3" locks gold at level 2 without a word; applies at 3.
    r.user = {{"variants", {{"cape", "gold"}}}, {"loadout", {{"cape", "cape_b"}}}};
    r.player.level = 2;
    r.run();
    EXPECT_EQ(r.fx("cape_b")["texture"], "base.png");
    EXPECT_TRUE(r.out.lines.empty());
    r.player.level = 3;
    r.run();
    EXPECT_EQ(r.fx("cape_b")["texture"], "gold.png");

    // Missing owner texture: line B, the rest still applies.
    r.user = {{"variants", {{"cape", "lost"}}}, {"loadout", {{"cape", "cape_b"}}}};
    r.run();
    EXPECT_TRUE(r.has_line("[Variant] cape_b -> lost skipped \u2014 texture missing: CH/form_3/capes/lost.png"));
    EXPECT_EQ(r.fx("cape_b")["texture"], "base.png");
    EXPECT_TRUE(r.on("ember"));

    // Nothing saved, a list, or an unknown id: no change, no line.
    for (const json& v : {json::object(), json::array({"red"}), json{{"cape", "nope"}}, json{{"nos", "red"}}}) {
        r.user = {{"variants", v}, {"loadout", {{"cape", "cape_b"}}}};
        r.run();
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.fx("cape_b")["texture"], "base.png");
        EXPECT_EQ(r.lines_with("[Variant]"), 0);
    }
}

TEST(Variants, BadLevelFailsThePass) {
    PassRun r;
    r.core = cape_core();
    r.core["effects"]["cape_b"]["variants"][1]["level"] = "2.9";
    r.user = {{"variants", {{"cape", "gold"}}}, {"loadout", {{"cape", "cape_b"}}}};
    r.run();
    EXPECT_NE(r.error, "");
}

TEST(LevelGates, WithheldFrozenAndFragments) {
    PassRun r;
    r.core = {{"effects",
               {{"l3", {{"level", 3}, {"enabled", true}}},
                {"l4", {{"level", 4}, {"enabled", true}}},
                {"l4text", {{"level", "4"}, {"enabled", true}}},
                {"l39", {{"level", 3.9}, {"enabled", true}}},
                {"lword", {{"level", "high"}, {"enabled", true}}},
                {"l0", {{"level", 0}, {"enabled", true}}},
                {"frozen_on", {{"level", 5}, {"freeze_only", true}, {"enabled", true}}},
                {"frozen_off", {{"level", 5}, {"freeze_only", true}, {"enabled", false}}},
                {"rune", {{"level", 9}, {"enabled", true}}},
                {"frag", {{"layer", "spell_fragment"}, {"links_to_rune", "rune"}, {"enabled", true}}}}}};
    r.player.level = 3;
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.on("l3"));
    EXPECT_FALSE(r.on("l4"));
    EXPECT_FALSE(r.on("l4text"));
    EXPECT_TRUE(r.on("l39"));
    EXPECT_TRUE(r.on("lword"));
    EXPECT_TRUE(r.on("l0"));
    EXPECT_TRUE(r.on("frozen_on"));
    EXPECT_EQ(r.fx("frozen_on")["_anim_frozen"], true);
    EXPECT_FALSE(r.on("rune"));
    EXPECT_FALSE(r.on("frag"));
    EXPECT_TRUE(r.has_line("[LevelGate] l4 requires L4 > player L3 \u2014 off"));
    EXPECT_TRUE(r.has_line("[Dep] frag disabled \u2014 linked rune 'rune' is off"));
    EXPECT_EQ(r.lines_with("[LevelGate]"), 5);
    r.preview = true;
    r.run();
    EXPECT_EQ(r.lines_with("[LevelGate]") + r.lines_with("[Dep]"), 0);
    EXPECT_FALSE(r.on("frag"));
}

// A withheld freeze-only effect that earlier steps switched off (an unchosen option, another egg
// phase) stays off instead of being drawn frozen.
TEST(LevelGates, FreezeOnlyKeepsAnEffectThatIsOffOff) {
    PassRun r;
    r.core = {{"egg_phases", json::array({{{"min_temp", 0}, {"max_temp", 9}, {"phase", 1}}})},
              {"effects",
               {{"wing2", {{"egg_phase", 2}, {"level", 5}, {"freeze_only", true}, {"enabled", true}}},
                {"opt_a", {{"ui_slot", "s"}, {"enabled", true}}},
                {"opt_b", {{"ui_slot", "s"}, {"level", 0}, {"freeze_only", true}}}}}};
    r.core["effects"]["opt_b"]["level"] = 5;
    r.user = {{"loadout", {{"s", "opt_a"}}}};
    r.player.level = 3;
    r.player.temperature = 1;
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.on("wing2"));
    EXPECT_FALSE(r.on("opt_b"));
    EXPECT_FALSE(r.fx("opt_b").contains("_anim_frozen"));
}

TEST(SpellFragments, RuleInPlace) {
    using osbn::character::_enforce_spell_fragment_dependencies;
    json fx = {{"rune", {{"enabled", true}}},
               {"f1", {{"layer", "spell_fragment"}, {"links_to_rune", "rune"}, {"enabled", false}}},
               {"f2", {{"layer", "spell_fragment"}, {"links_to_rune", "rune"}, {"enabled", false}}},
               {"f3", {{"layer", "spell_fragment"}, {"links_to_rune", "nosuch"}, {"enabled", true}}},
               {"f4", {{"layer", "other"}, {"links_to_rune", "rune"}, {"enabled", false}}}};
    std::vector<std::string> lines;
    auto sink = [&](const std::string& l) { lines.push_back(l); };
    EXPECT_FALSE(_enforce_spell_fragment_dependencies(fx, nullptr, sink));  // nothing to switch off
    const json settings = {{"__toggle_f2", false}};
    EXPECT_TRUE(_enforce_spell_fragment_dependencies(fx, &settings, sink));
    EXPECT_EQ(fx["f1"]["enabled"], true);
    EXPECT_EQ(fx["f2"]["enabled"], false);
    EXPECT_EQ(fx["f4"]["enabled"], false);
    EXPECT_EQ(lines, std::vector<std::string>{"[Dep] f1 restored \u2014 linked rune 'rune' is on"});
    fx["rune"]["enabled"] = false;
    EXPECT_TRUE(_enforce_spell_fragment_dependencies(fx, &settings, sink));
    EXPECT_FALSE(_enforce_spell_fragment_dependencies(fx, &settings, sink));
    EXPECT_EQ(fx["f1"]["enabled"], false);
    EXPECT_EQ(fx["f3"]["enabled"], true);
}
