// Loadout slots: resolution, forcing, fallbacks, parent and child slots, consequences.
#include <gtest/gtest.h>

#include "pass_helpers.h"

using osbn::json;
using osbn::test::PassRun;

namespace {

// weapon slot: sword (L1), axe (L5, forces shield -> buckler), bare (none)
// shield slot: kite (L1), buckler (L1)
json gear() {
    return {{"effects",
             {{"sword", {{"ui_slot", "weapon"}, {"enabled", true}}},
              {"axe", {{"ui_slot", "weapon"}, {"level", 5}, {"forces_loadout", {{"shield", "buckler"}}}}},
              {"bare", {{"ui_slot", "weapon"}, {"none", true}}},
              {"kite", {{"ui_slot", "shield"}, {"enabled", true}}},
              {"buckler", {{"ui_slot", "shield"}}}}}};
}

}  // namespace

TEST(Loadout, SavedChoicesForcingAndFallbacks) {
    struct Case {
        const char* what;
        json loadout;  // null: no loadout key
        int level;
        std::vector<std::string> on;
        json loadout_after;
        int fell_back;
        int forced;
    } cases[] = {
        {"no loadout: first unlocked non-none", nullptr, 1, {"sword", "kite"}, {{"weapon", "sword"}, {"shield", "kite"}}, 2, 0},
        {"saved choice worn", {{"weapon", "sword"}, {"shield", "buckler"}}, 1, {"sword", "buckler"},
         {{"weapon", "sword"}, {"shield", "buckler"}}, 0, 0},
        {"locked choice falls back but still forces", {{"weapon", "axe"}, {"shield", "kite"}}, 1, {"sword", "buckler"},
         {{"weapon", "sword"}, {"shield", "buckler"}}, 1, 1},
        {"unlocked forcing choice", {{"weapon", "axe"}, {"shield", "kite"}}, 5, {"axe", "buckler"},
         {{"weapon", "axe"}, {"shield", "buckler"}}, 0, 1},
        {"choice of another slot falls back", {{"weapon", "kite"}, {"shield", "kite"}}, 1, {"sword", "kite"},
         {{"weapon", "sword"}, {"shield", "kite"}}, 1, 0},
        {"none option wears nothing", {{"weapon", "bare"}, {"shield", "kite"}}, 1, {"kite"},
         {{"weapon", "bare"}, {"shield", "kite"}}, 0, 0},
    };
    for (const auto& c : cases) {
        PassRun r;
        r.core = gear();
        if (!c.loadout.is_null()) r.user["loadout"] = c.loadout;
        r.player.level = c.level;
        r.run();
        ASSERT_EQ(r.error, "") << c.what;
        for (const char* n : {"sword", "axe", "bare", "kite", "buckler"}) {
            const bool want = std::count(c.on.begin(), c.on.end(), n) > 0;
            EXPECT_EQ(r.on(n), want) << c.what << ": " << n;
        }
        EXPECT_EQ(r.out.user["loadout"], c.loadout_after) << c.what;
        EXPECT_EQ(r.lines_with("fell back to"), c.fell_back) << c.what;
        EXPECT_EQ(r.lines_with("pre-forced"), c.forced) << c.what;
    }
    PassRun r;
    r.core = gear();
    r.user = {{"loadout", {{"weapon", "axe"}}}};
    r.player.level = 2;
    r.run();
    EXPECT_TRUE(r.has_line("[Loadout] Slot 'weapon' fell back to 'sword' (saved option not available at level 2)"));
    EXPECT_TRUE(r.has_line("[Loadout] pre-forced 'shield' -> 'buckler' (winner=axe)"));
    r.preview = true;  // same changes, no diagnostic lines
    r.run();
    EXPECT_TRUE(r.out.lines.empty());
    EXPECT_TRUE(r.on("sword"));
}

TEST(Loadout, OwnershipAndNoUnlockedOption) {
    PassRun r;
    r.core = {{"effects",
               {{"x1", {{"ui_slot", "x"}}}, {"x2", {{"ui_slot", "x"}}},                      // nothing on: not owned
                {"y1", {{"ui_slot", "y"}, {"level", 9}, {"enabled", true}}}}}};  // nothing unlocked
    r.user = {{"loadout", {{"x", "x2"}, {"y", "y1"}}}};
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.on("x1"));
    EXPECT_FALSE(r.on("x2"));
    EXPECT_EQ(r.lines_with("fell back"), 0);  // y1 is switched off later by its level gate
    EXPECT_EQ(r.out.user["loadout"], json({{"x", "x2"}, {"y", "y1"}}));
}

TEST(Loadout, Consequences) {
    PassRun r;
    r.core = {{"effects",
               {{"cloak", {{"ui_slot", "a"}, {"enabled", true}, {"disables", {"glow", "nope"}},
                           {"enables", {"glow", "sparks"}}, {"enables_variants", {{"hat", "red"}, {"boots", nullptr}}}}},
                {"glow", {{"enabled", true}}},
                {"sparks", {{"enabled", false}}},
                {"hatfx", {{"ui_slot", "hat"}, {"enabled", true}}}}}};
    r.user = {{"loadout", {{"a", "cloak"}, {"hat", "hatfx"}}}, {"variants", {{"hat", "blue"}, {"boots", "tall"}}}};
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.on("glow"));
    EXPECT_TRUE(r.on("sparks"));
    EXPECT_EQ(r.out.user["variants"], json({{"hat", "red"}}));
    std::vector<std::string> want = {"[Loadout] disabled glow (winner=cloak)", "[Loadout] enabled glow (winner=cloak)",
                                     "[Loadout] enabled sparks (winner=cloak)",
                                     "[Loadout] auto-variant hat -> red (winner=cloak)",
                                     "[Loadout] auto-variant boots -> default (winner=cloak)"};
    EXPECT_EQ(r.out.lines, want);
}

TEST(Loadout, ParentAndChildSlots) {
    PassRun r;
    r.files = {"CH/form_1/hands/left_sword.png", "CH/form_1/fx/glint.png"};
    r.player.form = "form_1";
    r.core = {{"effects",
               {{"left", {{"ui_slot", "hand"}, {"is_parent", true},
                          {"child_textures", {{"sword", "hands/left_sword.png"},
                                              {"mace", {{"held", "hands/left_mace.png"}, {"glintfx", "fx/glint.png"}}}}}}},
                {"right", {{"ui_slot", "hand"}, {"is_parent", true}, {"level", 4}}},
                {"nothing", {{"ui_slot", "hand"}, {"none", true}}},
                {"sword", {{"ui_slot", "hand"}, {"level", 1}}},
                {"held", {{"ui_slot", "hand"}, {"layer", "held_prop"}}},
                {"mace", {{"ui_slot", "hand"}, {"level", 3}}}}}};
    r.user = {{"loadout", {{"hand_parent", "right"}, {"hand", "mace"}}}};
    r.player.level = 2;
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.out.user["loadout"], json({{"hand_parent", "left"}, {"hand", "sword"}}));
    EXPECT_TRUE(r.has_line("[Loadout] Parent slot 'hand' child fell back to 'sword'"));
    EXPECT_FALSE(r.on("left"));
    EXPECT_FALSE(r.on("right"));
    EXPECT_TRUE(r.on("held"));  // the renderer child
    EXPECT_FALSE(r.on("sword"));
    EXPECT_EQ(r.out.core["textures"]["held"], "hands/left_sword.png");
    EXPECT_TRUE(r.has_line("[Parent] left -> sword -> held (hands/left_sword.png)"));

    r.player.level = 3;
    r.user = {{"loadout", {{"hand_parent", "left"}, {"hand", "mace"}}}};
    r.run();
    EXPECT_TRUE(r.has_line("[Parent] texture missing: CH/form_1/hands/left_mace.png"));
    EXPECT_EQ(r.out.core["textures"], json({{"glintfx", "fx/glint.png"}}));

    // A saved child that is an array falls back here like any other unusable choice.
    r.user = {{"loadout", {{"hand_parent", "left"}, {"hand", json::array({"mace"})}}}};
    r.run();
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out.user["loadout"]["hand"], "sword");
}

// A damaged settings file must not stop the character from loading: a loadout, a saved choice
// or variants of the wrong kind count as no choice.
TEST(Loadout, WrongTypedSettingsNeverFailThePass) {
    struct Case {
        const char* what;
        json user;
        json weapon_after;
    } cases[] = {
        {"choice is an array", {{"loadout", {{"weapon", json::array({"axe"})}, {"shield", "kite"}}}}, "sword"},
        {"choice is an object", {{"loadout", {{"weapon", {{"x", 1}}}, {"shield", "kite"}}}}, "sword"},
        {"loadout is an array", {{"loadout", json::array({"axe"})}}, "sword"},
        {"loadout is text", {{"loadout", "axe"}}, "sword"},
        {"variants is a list", {{"variants", json::array({1})}, {"loadout", {{"weapon", "sword"}}}}, "sword"},
    };
    for (const auto& c : cases) {
        PassRun r;
        r.core = gear();
        r.core["effects"]["kite"]["enables_variants"] = {{"shield", "gold"}};
        r.user = c.user;
        r.run();
        ASSERT_EQ(r.error, "") << c.what;
        EXPECT_TRUE(r.on("sword")) << c.what;
        EXPECT_EQ(r.out.user["loadout"]["weapon"], c.weapon_after) << c.what;
        EXPECT_GE(r.lines_with("Ignoring saved") + r.lines_with("ignored"), 1) << c.what;
        const auto st = osbn::character::armory_state(r.out.user, 1, nullptr, nullptr);
        EXPECT_FALSE(st.loadout.empty());
    }
}
