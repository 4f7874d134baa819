// Stale settings with the write-back gate, effect switches, badge and banner.
#include <gtest/gtest.h>

#include "pass_helpers.h"
#include "fake_host.h"

using osbn::json;
using osbn::test::PassRun;

TEST(StaleSettings, RemovedLoggedAndWriteBackGate) {
    struct Case {
        const char* what;
        bool preview, boot, swap, post_swap;
        bool writes;
    } cases[] = {
        {"ordinary", false, false, false, false, true}, {"preview", true, false, false, false, false},
        {"boot", false, true, false, false, false},     {"swap", false, false, true, false, false},
        {"post swap", false, false, false, true, false},
    };
    for (const auto& c : cases) {
        PassRun r;
        r.core = {{"effects", {{"fx", {{"-toggle", 1}}}}}};
        r.user = {{"old_slider", 3}, {"__sub_toggle_x", true}, {"loadout", json::object()}, {"__toggle_gone", true},
                  {"data", 1}, {"char_id", "x"}};
        r.preview = c.preview;
        r.flags = {c.boot, c.swap, c.post_swap};
        r.run();
        ASSERT_EQ(r.error, "") << c.what;
        EXPECT_TRUE(r.has_line("[Engine] Removing stale setting: old_slider")) << c.what;
        EXPECT_TRUE(r.has_line("[Engine] Removing stale setting: __sub_toggle_x")) << c.what;
        EXPECT_FALSE(r.out.user.contains("old_slider"));
        EXPECT_FALSE(r.out.user.contains("__toggle_gone"));  // dropped by the switch phase
        EXPECT_TRUE(r.out.user.contains("data"));
        EXPECT_EQ(bool(r.out.write_back), c.writes) << c.what;
        if (c.writes) {
            EXPECT_FALSE(r.out.write_back->contains("old_slider"));
            EXPECT_TRUE(r.out.write_back->contains("__toggle_gone"));  // taken before the switches
        }
    }
}

TEST(EffectSwitches, NumericAndUserSwitches) {
    PassRun r;
    r.core = {{"effects",
               {{"a", {{"params", {{"enabled", 0.49}}}}},
                {"b", {{"params", {{"enabled", 0.5}}}}},
                {"c", {{"params", {{"enabled", true}}}}},
                {"d", {{"enabled", true}, {"params", {{"enabled", "0"}}}}},
                {"e", {{"-toggle", 1}, {"params", {{"enabled", 0}}}}},
                {"f", {{"-toggle", 2}, {"enabled", true}}},
                {"g", {{"-toggle", true}, {"freeze_only", true}}},
                {"h", {{"-toggle", 1.0}, {"freeze_only", 1}, {"enabled", false}}},
                {"i", {{"-toggle", 1}, {"enabled", false}}},
                {"j", {{"-toggle", 1}, {"enabled", true}}}}}};
    r.user = {{"__toggle_e", true}, {"__toggle_f", false}, {"__toggle_g", false}, {"__toggle_h", true},
              {"__toggle_i", "no"}, {"__toggle_j", 0}};
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.on("a"));
    EXPECT_TRUE(r.on("b"));
    EXPECT_TRUE(r.on("c"));
    EXPECT_TRUE(r.on("d"));
    EXPECT_TRUE(r.on("e"));
    EXPECT_TRUE(r.on("f"));
    EXPECT_FALSE(r.out.user.contains("__toggle_f"));
    EXPECT_TRUE(r.on("g"));
    EXPECT_EQ(r.fx("g")["_anim_frozen"], true);
    EXPECT_TRUE(r.on("h"));
    EXPECT_EQ(r.fx("h")["_anim_frozen"], false);
    EXPECT_TRUE(r.on("i"));   // any non-empty text is on
    EXPECT_FALSE(r.on("j"));  // 0 is off
}

namespace {
json badge_core(json item_levels = json::object()) {
    return {{"effects",
             {{"badge_base", {{"enabled", false}, {"item_levels", item_levels}}},
              {"badge_inner", {{"enabled", false}}},
              {"banner_base", {{"enabled", false}, {"item_levels", {{"post.png", 4}}}, {"custom_banner_level", 3}}},
              {"user_banner", {{"enabled", false}}},
              {"user_banner_inner", {{"enabled", false}}}}}};
}
}  // namespace

TEST(BadgeBanner, BadgePicksAndLocks) {
    struct Case {
        const char* what;
        json badge;
        json levels;
        int player;
        bool base_on, inner_on;
        json inner_src;
        json frame_after;
    } cases[] = {
        {"frame none hides both", {{"frame", "none"}, {"content", "badges/b.png"}}, json::object(), 5, false, false, nullptr, "none"},
        {"content none shows the frame", {{"frame", "badges/f.png"}, {"content", "none"}}, json::object(), 5, true, false, nullptr,
         "badges/f.png"},
        {"deleted import falls back", {{"frame", "badges/f.png"}, {"content", "/no/such/dir/x.png"}}, json::object(), 5, true, true,
         "badges/badge.png", "badges/f.png"},
        {"locked frame by file name in other case", {{"frame", "some/dir/Gold.PNG"}, {"content", "badges/b.png"}}, {{"gold.png", 10}},
         5, false, false, nullptr, "none"},
        {"unlocked at its level", {{"frame", "some/dir/Gold.PNG"}, {"content", "badges/b.png"}}, {{"gold.png", 10}}, 10, true,
         true, "badges/b.png", "some/dir/Gold.PNG"},
        {"7.9 needs 7", {{"frame", "f.png"}, {"content", "c.png"}}, {{"f.png", 7.9}}, 7, true, true, "c.png", "f.png"},
        {"word level unlocks", {{"frame", "f.png"}, {"content", "c.png"}}, {{"f.png", "high"}}, 1, true, true, "c.png", "f.png"},
    };
    for (const auto& c : cases) {
        PassRun r;
        r.core = badge_core(c.levels);
        r.user = {{"badge", c.badge}};
        r.player.level = c.player;
        r.run();
        ASSERT_EQ(r.error, "") << c.what;
        EXPECT_EQ(r.on("badge_base"), c.base_on) << c.what;
        EXPECT_EQ(r.on("badge_inner"), c.inner_on) << c.what;
        if (!c.inner_src.is_null()) {
            EXPECT_EQ(r.fx("badge_inner")["texture_source"], c.inner_src) << c.what;
        }
        EXPECT_EQ(r.out.user["badge"]["frame"], c.frame_after) << c.what;
    }
}

TEST(BadgeBanner, BannerLayouts) {
    const QString dir = osbn::test::fresh_dir("banner");
    const std::string imported = (dir + "/mine.png").toStdString();
    osbn::test::write_text(dir + "/mine.png", "x");
    // Picture effect layout, custom picture usable at level 3.
    PassRun r;
    r.core = badge_core();
    r.user = {{"banner", {{"frame", "post.png"}, {"base", "cloth.png"}, {"content", "stock.png"}, {"custom", imported}}}};
    r.player.level = 4;
    r.run();
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.on("banner_base"));
    EXPECT_TRUE(r.on("user_banner"));
    EXPECT_EQ(r.fx("user_banner")["texture_source"], "cloth.png");
    EXPECT_EQ(r.fx("user_banner_inner")["texture_source"], imported);
    // Below the custom level: the stock content; below the post's level: the banner is hidden.
    r.player.level = 2;
    r.run();
    EXPECT_EQ(r.out.user["banner"]["custom"], "none");
    EXPECT_EQ(r.out.user["banner"]["frame"], "none");
    EXPECT_FALSE(r.on("banner_base"));
    EXPECT_FALSE(r.on("user_banner"));
    EXPECT_FALSE(r.on("user_banner_inner"));
    // Base "none": the cloth keeps its own picture.
    r.player.level = 4;
    r.user["banner"]["base"] = "none";
    r.run();
    EXPECT_TRUE(r.on("user_banner"));
    EXPECT_FALSE(r.fx("user_banner").contains("texture_source"));
    // Without a picture effect: user_banner shows the picture.
    r.core["effects"].erase("user_banner_inner");
    r.run();
    EXPECT_EQ(r.fx("user_banner")["texture_source"], imported);
}

TEST(BadgeBanner, FailureIsLoggedAndThePassGoesOn) {
    PassRun r;
    r.core = badge_core();
    r.user = {{"badge", {{"frame", "f.png"}}}, {"banner", {{"frame", "post.png"}}}};
    r.player.level = "high";
    r.run();
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.lines_with("[Overlay] Banner/badge selection apply failed (non-fatal): "), 1);
    EXPECT_FALSE(r.on("badge_base"));
    // A badge that is text: badge effects untouched, the banner composed.
    r.player.level = 5;
    r.user = {{"badge", "gold"}, {"banner", {{"frame", "post.png"}, {"content", "s.png"}}}};
    r.run();
    EXPECT_FALSE(r.on("badge_base"));
    EXPECT_TRUE(r.on("banner_base"));
}
