// The load pass's frame: sources, cache, guard, error frame, publishing and the master scale.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include "character/load_pass.h"
#include "character/fake_host.h"

using osbn::json;
using namespace osbn::character;
using osbn::test::FakeHost;

namespace {

struct PassFrame : ::testing::Test {
    QString dir;
    std::string core_path, user_path;
    FakeHost host;
    void SetUp() override {
        dir = osbn::test::fresh_dir("frame");
        core_path = (dir + "/core_test.json").toStdString();
        user_path = (dir + "/json/test_settings.json").toStdString();
        host.state.char_id = "dunmarch";
        osbn::clear_log_ring();
    }
    int edits = 0;
    // Each write gets its own modification time (file times are coarser than a test's pace).
    void core(const json& j) {
        osbn::test::write_text(QString::fromStdString(core_path), j.dump(2));
        QFile f(QString::fromStdString(core_path));
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-1000 + 10 * ++edits), QFileDevice::FileModificationTime);
    }
    void user(const std::string& text) { osbn::test::write_text(QString::fromStdString(user_path), text); }
    void pass() { load_hunter_json(host, core_path, user_path); }
};

json simple_core(double scale = 0.8) {
    return json{{"master_scale", {{"ui_key", "master_scale"}, {"default", scale}, {"min", 0.1}, {"max", 2.0}}},
                {"effects", {{"body", {{"enabled", true}, {"layer", "breathing"}}}}}};
}

}  // namespace

TEST_F(PassFrame, FirstPassPublishesAndAppliesAtOnce) {
    core(simple_core(0.8));
    pass();
    ASSERT_TRUE(host.state.hunter_cfg);
    EXPECT_EQ((*host.state.hunter_cfg)["master_scale"], 0.8);
    EXPECT_EQ(host.state._current_master_scale, 0.8);
    EXPECT_TRUE(host.state._lhj_master_scale_synced);
    EXPECT_EQ(host.count("apply"), 1);
    EXPECT_EQ(host.count("transition"), 0);
    EXPECT_FALSE(host.state._lhj_running);
}

TEST_F(PassFrame, UnreadableCoreKeepsPreviousAndRepushes) {
    core(simple_core());
    pass();
    const JsonPtr before = host.state.hunter_cfg;
    host.calls.clear();
    core_path = (dir + "/missing.json").toStdString();
    pass();
    EXPECT_EQ(host.state.hunter_cfg, before);
    EXPECT_EQ(host.calls, std::vector<std::string>{"apply"});
    EXPECT_EQ(osbn::test::log_lines_with("[Overlay] Smart Loader Error: ").size(), 1u);
    EXPECT_FALSE(host.state._lhj_running);
    // The guard is clear: the next pass runs.
    core_path = (dir + "/core_test.json").toStdString();
    host.calls.clear();
    pass();
    EXPECT_EQ(host.count("apply"), 1);
}

TEST_F(PassFrame, SettingsSourcesAndTheirLines) {
    core(simple_core());
    struct Case {
        const char* what;
        const char* file;  // nullptr: no file
        std::vector<std::string> lines;
    } cases[] = {
        {"no file", nullptr, {}},
        {"list", "[1]",
         {">> [Engine] User settings not an object. Using defaults.",
          "[Engine] Kept the unreadable settings file as test_settings.json.corrupt",
          "[Settings] READ from disk \u2014 master_scale=(missing), player_level=(not set)"}},
        {"broken", "{\"a\":",
         {">> [Engine] User settings corrupted. Using defaults.",
          "[Engine] Kept the unreadable settings file as test_settings.json.corrupt.2"}},
        {"broken again, same bytes: kept once", "{\"a\":", {">> [Engine] User settings corrupted. Using defaults."}},
        {"object", "{\"master_scale\": 0.8}", {"[Settings] READ from disk \u2014 master_scale=0.8, player_level=(not set)"}},
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(user_path));
        if (c.file) user(c.file);
        osbn::clear_log_ring();
        pass();
        std::vector<std::string> got;
        for (const auto& l : osbn::test::log_lines_with("ngine]")) got.push_back(l);
        for (const auto& l : osbn::test::log_lines_with("[Settings] READ")) got.push_back(l);
        EXPECT_EQ(got, c.lines) << c.what;
        EXPECT_EQ((*host.state.hunter_cfg)["master_scale"], 0.8) << c.what;
    }
}

TEST_F(PassFrame, PreviewOfThisCharacterOnly) {
    core(simple_core());
    user("{\"master_scale\": 1.5}");
    auto staged = std::make_shared<json>(json{{"master_scale", 0.5}, {"old", 1}});
    host.state.preview_user_settings = std::make_shared<PreviewSettings>(PreviewSettings{"tismore", staged});
    pass();
    EXPECT_EQ((*host.state.hunter_cfg)["master_scale"], 1.5);
    EXPECT_EQ(host.writes.size(), 1u);
    host.state.preview_user_settings->char_id = "dunmarch";
    host.writes.clear();
    osbn::clear_log_ring();
    pass();
    EXPECT_EQ((*host.state.hunter_cfg)["master_scale"], 0.5);
    EXPECT_TRUE(host.writes.empty());  // never written back from a preview
    EXPECT_TRUE(osbn::test::log_lines_with("[Settings] READ").empty());
    EXPECT_EQ(osbn::test::log_lines_with("[Engine] Removing stale setting: old").size(), 1u);
    EXPECT_TRUE(staged->contains("old"));  // the staged object itself is untouched
    // A preview without data fails the pass.
    host.state.preview_user_settings->data = nullptr;
    osbn::clear_log_ring();
    pass();
    EXPECT_EQ(osbn::test::log_lines_with("[Overlay] Smart Loader Error: ").size(), 1u);
}

TEST_F(PassFrame, CacheByPathAndModificationTime) {
    core(simple_core(0.8));
    pass();
    EXPECT_EQ(host.state._core_data_cache.size(), 1u);
    // Changing the live configuration does not change what the next pass starts from.
    (*host.state.hunter_cfg)["effects"]["body"]["enabled"] = false;
    pass();
    EXPECT_EQ((*host.state.hunter_cfg)["effects"]["body"]["enabled"], true);
    // A cached entry is served while the file's time is unchanged...
    auto& entry = host.state._core_data_cache[core_path];
    entry.pristine["marker"] = 1;
    pass();
    EXPECT_EQ((*host.state.hunter_cfg)["marker"], 1);
    // ...and re-read once the file is touched.
    QFile f(QString::fromStdString(core_path));
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    pass();
    EXPECT_FALSE(host.state.hunter_cfg->contains("marker"));
}

namespace {
struct ReentrantHost : FakeHost {
    std::string core_path, user_path;
    void _apply_current_scale(bool skip) override {
        FakeHost::_apply_current_scale(skip);
        load_hunter_json(*this, core_path, user_path);  // returns at once
    }
};
}  // namespace

TEST_F(PassFrame, ReentryReturnsAtOnce) {
    core(simple_core());
    ReentrantHost h;
    h.core_path = core_path;
    h.user_path = user_path;
    load_hunter_json(h, core_path, user_path);
    EXPECT_EQ(h.count("apply"), 1);
    EXPECT_FALSE(h.state._lhj_running);
}

TEST_F(PassFrame, WriteBackFlagsAndPublishing) {
    json c = simple_core();
    c["effects"]["sword"] = {{"ui_slot", "weapon"}, {"enabled", true}};
    c["effects"]["bare"] = {{"ui_slot", "weapon"}, {"none", true}};
    c["effects"]["hat"] = {{"ui_slot", "head"}};
    c["effects"]["cloak"] = {{"ui_slot", "back"}};
    c["effects"]["giver"] = {{"enabled", true}, {"enables", {"cloak", "nosuch"}}};
    core(c);
    user(R"({"loadout": {"weapon": "bare"}, "wallpaper_mode": true})");
    host.state._initial_boot = true;
    pass();
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(host.state.slot_enabled_state, json({{"weapon", false}, {"head", false}, {"back", false}}));
    EXPECT_EQ(host.state.slot_available_state, json({{"weapon", false}, {"head", false}, {"back", true}}));
    EXPECT_EQ(host.state.wallpaper_mode, true);
    EXPECT_EQ(host.count("window_flags"), 1);
    EXPECT_EQ(host.count("efficient"), 1);
    EXPECT_FALSE(host.state.efficient_mode.has_value());  // absent counts as true: nothing to store

    host.state._initial_boot = false;
    host.calls.clear();
    pass();
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].first, user_path);
    EXPECT_EQ(host.count("window_flags"), 0);  // unchanged mode
    EXPECT_EQ(host.count("efficient"), 1);     // every pass

    user(R"({"loadout": {"weapon": "bare"}, "efficient_mode": false})");
    host.calls.clear();
    pass();
    EXPECT_EQ(host.state.wallpaper_mode, false);
    EXPECT_EQ(host.state.efficient_mode, false);
    EXPECT_EQ(host.count("window_flags"), 1);
}

TEST_F(PassFrame, ArmoryRebuildOnlyWhenShownAndChanged) {
    json c = simple_core();
    c["effects"]["sword"] = {{"ui_slot", "weapon"}, {"enabled", true}};
    c["effects"]["axe"] = {{"ui_slot", "weapon"}};
    c["effects"]["body"]["params"] = {{"speed", {{"ui_key", "speed"}, {"default", 1}, {"min", 0}, {"max", 2}}}};
    core(c);
    user(R"({"loadout": {"weapon": "sword"}})");
    pass();
    EXPECT_EQ(host.count("rebuild:armory"), 0);  // hidden
    EXPECT_FALSE(host.state._last_armory_state);
    host.window_shown = true;
    pass();
    EXPECT_EQ(host.count("rebuild:armory"), 1);
    user(R"({"loadout": {"weapon": "sword"}, "speed": 1.5})");  // a FORGE value only
    pass();
    EXPECT_EQ(host.count("rebuild:armory"), 1);
    user(R"({"loadout": {"weapon": "axe"}, "speed": 1.5})");
    pass();
    EXPECT_EQ(host.count("rebuild:armory"), 2);
    host.state.player_level = 7;
    pass();
    EXPECT_EQ(host.count("rebuild:armory"), 3);
    // A failing rebuild is logged once and not retried for the same state.
    host.fail_rebuild = true;
    host.state.player_form = "form_1";
    osbn::clear_log_ring();
    pass();
    pass();
    EXPECT_EQ(host.count("rebuild:armory"), 4);
    EXPECT_EQ(osbn::test::log_lines_with("[Overlay] Armory rebuild failed: boom").size(), 1u);
    EXPECT_EQ(host.count("apply"), 7);  // every pass still reached the renderers
}

TEST_F(PassFrame, MasterScaleOutcomes) {
    core(simple_core(0.8));
    pass();
    user(R"({"master_scale": 0.9})");
    host.calls.clear();
    pass();
    EXPECT_EQ(host.state._current_master_scale, 0.9);
    EXPECT_EQ(host.count("transition"), 1);
    EXPECT_EQ(host.count("apply"), 0);

    user(R"({"master_scale": 0.90005})");
    host.calls.clear();
    pass();
    EXPECT_EQ(host.count("transition"), 0);
    EXPECT_EQ(host.count("apply"), 1);
    EXPECT_EQ(host.state._current_master_scale, 0.9);
    EXPECT_DOUBLE_EQ(*host.state._target_master_scale, 0.90005);

    struct Case {
        double lift, summon;
        bool expand;
        const char* call;
    } cases[] = {{0.15, 0.5, false, "apply"}, {0.2, 0.0, false, "apply(skip_canvas)"},
                 {0.0, 0.6, false, "apply(skip_canvas)"}, {0.0, 0.0, true, "apply(skip_canvas)"}};
    for (const auto& c : cases) {
        host.anim = {{"wing_lift_frac", c.lift}, {"summon_active", c.summon}};
        host.state._post_expand_active = c.expand;
        host.calls.clear();
        pass();
        EXPECT_EQ(host.count(c.call), 1) << c.lift << " " << c.summon << " " << c.expand;
    }
    host.anim.clear();
    host.state._post_expand_active = false;
    for (int which = 0; which < 2; ++which) {
        host.state._swap_in_progress = which == 0;
        host.state._post_swap_pending = which == 1;
        user(R"({"master_scale": 1.7})");
        host.calls.clear();
        pass();
        EXPECT_EQ(host.count("apply") + host.count("transition"), 0);
        EXPECT_DOUBLE_EQ(*host.state._target_master_scale, 1.7);
        EXPECT_EQ(host.state._current_master_scale, 0.9);
    }
}

TEST_F(PassFrame, MasterScaleNotANumberKeepsTheTarget) {
    json c = simple_core(0.8);
    core(c);
    pass();
    c["master_scale"] = "big";
    core(c);
    host.calls.clear();
    osbn::clear_log_ring();
    pass();
    EXPECT_EQ(osbn::test::log_lines_with("[Overlay] Smart Loader Error: ").size(), 1u);
    EXPECT_EQ(host.state._target_master_scale, 0.8);
    EXPECT_EQ((*host.state.hunter_cfg)["master_scale"], "big");  // published before the failure
    EXPECT_EQ(host.count("apply"), 1);
    c["master_scale"] = json{{"ui_name", "Scale"}};
    core(c);
    pass();
    EXPECT_EQ(host.state._target_master_scale, 1.0);
}
