// Staged settings of the configuration window: live edits, change detection, APPLY, UI state, looks.
#include <gtest/gtest.h>

#include <QFile>

#include "base/paths.h"
#include "character/pyvalue.h"
#include "character/staged_settings.h"
#include "fake_host.h"

using osbn::json;
using namespace osbn::character;
using osbn::test::FakeHost;

namespace {

struct FakeView : StagedSettingsView {
    bool has_btn = true;
    bool enabled = false;
    int set_calls = 0;
    std::function<void()> on_commit;
    std::map<std::string, double> sliders;  // rows the window has
    std::vector<std::pair<std::string, double>> shown;
    std::pair<double, double> vram{0, -1};
    bool snapping = false;
    std::vector<int> reattach;
    std::string save_path, open_path;
    std::vector<std::string> warnings, flashes;
    bool warn_throws = false;

    bool has_apply_btn() override { return has_btn; }
    void set_apply_enabled(bool e) override {
        enabled = e;
        ++set_calls;
    }
    void commit_focused_value() override {
        if (on_commit) on_commit();
    }
    bool show_slider_value(const std::string& key, double v) override {
        if (!sliders.count(key)) return false;
        shown.emplace_back(key, v);
        return true;
    }
    std::pair<double, double> vram_mb() override { return vram; }
    bool snapping_enabled() override { return snapping; }
    void reattach_later(int ms) override { reattach.push_back(ms); }
    std::string ask_save_path(const std::string&, const std::string&, const std::string&) override { return save_path; }
    std::string ask_open_path(const std::string&, const std::string&) override { return open_path; }
    void warn(const std::string& title, const std::string& text) override {
        if (warn_throws) throw std::runtime_error("no display");
        warnings.push_back(title + "|" + text);
    }
    void flash_looks_btn(const std::string& t) override { flashes.push_back(t); }
};

struct Staged : ::testing::Test {
    FakeView view;
    std::string dir;
    void SetUp() override {
        dir = osbn::test::fresh_dir("staged").toStdString();
        osbn::clear_log_ring();
    }
    json read(const std::string& p) { return osbn::read_json_file(p); }
};

}  // namespace

TEST_F(Staged, UntouchedWindowHasNothingToApply) {
    StagedSettings s("tismore", nullptr, &view);
    s.build(json{{"speed", 1.0}}, json::object());  // a file without solid_background
    s._check_changes();
    EXPECT_FALSE(view.enabled);
    s.update_memory_value("speed", 1.5);
    EXPECT_TRUE(view.enabled);
    s.update_memory_value("speed", 1);  // back to the saved value (1 == 1.0)
    EXPECT_FALSE(view.enabled);
    view.has_btn = false;  // still being built: no effect
    view.set_calls = 0;
    s.update_memory_value("speed", 2.0);
    EXPECT_EQ(view.set_calls, 0);
}

TEST_F(Staged, ApplyWritesCommitsTypedValueAndEndsPreview) {
    FakeHost host;
    StagedSettings s("dunmarch", &host, &view);
    s.USER_JSON_PATH = dir + "/missing/json/dunmarch_settings.json";
    s.build(json{{"speed", 1.0}, {"name", "caf\u00e9"}}, json::object());
    s.set_preview();
    view.on_commit = [&] { s.update_memory_value("speed", 1.75); };  // the focused box's clamped value
    view.snapping = true;
    osbn::clear_log_ring();
    ASSERT_TRUE(s.save_to_file());
    const json written = read(s.USER_JSON_PATH);
    EXPECT_EQ(written["speed"], 1.75);
    EXPECT_EQ(written["solid_background"], true);
    EXPECT_FALSE(view.enabled);
    EXPECT_EQ(host.state.preview_user_settings, nullptr);
    EXPECT_EQ(view.reattach, std::vector<int>{50});
    EXPECT_EQ(osbn::test::log_lines_with("[Config] Settings Applied and Saved!").size(), 1u);
    QFile f(QString::fromStdString(s.USER_JSON_PATH));
    f.open(QIODevice::ReadOnly);
    EXPECT_NE(f.readAll().toStdString().find("caf\\u00e9"), std::string::npos);

    // A failed write keeps everything staged.
    view.on_commit = nullptr;
    s.update_memory_value("speed", 0.5);
    s.USER_JSON_PATH = dir + "/blocker/x.json";
    osbn::test::write_text(QString::fromStdString(dir + "/blocker"), "file");
    EXPECT_FALSE(s.save_to_file());
    EXPECT_TRUE(view.enabled);
    EXPECT_NE(host.state.preview_user_settings, nullptr);
    EXPECT_EQ(osbn::test::log_lines_with("[Config] Error saving JSON: ").size(), 1u);
}

TEST_F(Staged, ApplyWithoutHostAndWithoutDocking) {
    StagedSettings s("dunmarch", nullptr, &view);
    s.USER_JSON_PATH = dir + "/json/a.json";
    s.build(json::object(), json::object());
    s.update_memory_value("k", 3);
    ASSERT_TRUE(s.save_to_file());
    EXPECT_TRUE(view.reattach.empty());
    EXPECT_TRUE(osbn::pyv::deep_equal(s._saved_settings, *s.user_settings));
}

TEST_F(Staged, PreviewSharesTheStagedObjectAndRunsAPass) {
    const QString root = osbn::test::fresh_dir("staged-assets");
    qputenv("OSBN_ASSET_ROOT", root.toUtf8());
    osbn::paths::set_active_char("dunmarch");
    osbn::test::write_text(root + "/animations/dunmarch/core_dunmarch.json",
                           json{{"effects", {{"fx", {{"params", {{"s", {{"ui_key", "speed"}, {"default", 1}, {"min", 0}, {"max", 2}}}}}}}}}}
                               .dump());
    FakeHost host;
    StagedSettings s("dunmarch", &host, &view);
    s.build(json::object(), json::object());
    s.update_memory_value("speed", 1.25);
    ASSERT_TRUE(host.state.preview_user_settings);
    EXPECT_EQ(host.state.preview_user_settings->data, s.user_settings);
    ASSERT_TRUE(host.state.hunter_cfg);
    EXPECT_EQ((*host.state.hunter_cfg)["effects"]["fx"]["params"]["s"], 1.25);
    EXPECT_TRUE(host.writes.empty());
    qunsetenv("OSBN_ASSET_ROOT");
}

TEST_F(Staged, VramLineAtMostEveryTwoSeconds) {
    StagedSettings s("dunmarch", nullptr, &view);
    s.build(json::object(), json::object());
    s.update_memory_value("a", 1);  // total unknown: no line
    EXPECT_TRUE(osbn::test::log_lines_with("[VRAM]").empty());
    view.vram = {512, 2048};
    s.update_memory_value("a", 2);  // within 2 s of the last query
    EXPECT_TRUE(osbn::test::log_lines_with("[VRAM]").empty());
    s._last_vram_print = 0;
    s.update_memory_value("a", 3);
    EXPECT_EQ(osbn::test::log_lines_with("[VRAM] 512/2048 MB  (25.0%)").size(), 1u);
}

TEST_F(Staged, UiStateWriter) {
    StagedSettings s("dunmarch", nullptr, &view);
    s.UI_STATE_PATH = dir + "/json2/dunmarch_ui_state.json";
    s.ui_state = {{"snap_to_character", false}, {"__collapsed_Body", true}};
    ASSERT_TRUE(s._save_ui_state_keys());
    EXPECT_EQ(read(s.UI_STATE_PATH), s.ui_state);
    s.UI_STATE_PATH = dir + "/blocker2/x.json";
    osbn::test::write_text(QString::fromStdString(dir + "/blocker2"), "file");
    EXPECT_FALSE(s._save_ui_state_keys());
    EXPECT_EQ(osbn::test::log_lines_with("[Config] Error saving UI state: ").size(), 1u);
}

TEST_F(Staged, ExportLook) {
    StagedSettings s("dunmarch", nullptr, &view);
    s.build(json{{"speed", 1.5},
                 {"wallpaper_mode", true},
                 {"efficient_mode", false},
                 {"data", 1},
                 {"char_id", "x"},
                 {"badge", {{"frame", "badges/badge_base.png"}, {"content", "C:\\Users\\me\\Pictures\\cat.png"},
                            {"user_slots", {"/home/me/.x/a.png", "", ""}}}}},
            json::object());
    for (const auto& [given, want] : std::vector<std::pair<std::string, std::string>>{
             {dir + "/mylook", dir + "/mylook.json"}, {dir + "/Cap.JSON", dir + "/Cap.JSON"}}) {
        view.save_path = given;
        s._export_look();
        const json look = read(want);
        EXPECT_EQ(look["ostrebane_look"], 1);
        EXPECT_EQ(look["char_id"], "dunmarch");
        EXPECT_TRUE(look["exported"].is_number_integer());
        EXPECT_EQ(look["settings"], json({{"speed", 1.5}, {"badge", {{"frame", "badges/badge_base.png"}}}, {"solid_background", true}}));
    }
    EXPECT_EQ(view.flashes, (std::vector<std::string>{"EXPORTED", "EXPORTED"}));
    EXPECT_EQ(osbn::test::log_lines_with("[Looks] Exported dunmarch look (3 settings) -> " + dir + "/mylook.json").size(), 1u);
    view.save_path = "";
    s._export_look();
    EXPECT_EQ(view.flashes.size(), 2u);
}

TEST_F(Staged, ImportLook) {
    StagedSettings s("dunmarch", nullptr, &view);
    view.sliders = {{"speed", 1.0}};
    s.build(json{{"speed", 1.0}, {"keep", 7}}, json::object());
    const std::string p = dir + "/look.json";
    view.open_path = p;
    struct Case {
        const char* what;
        std::string text;
        std::string warning;  // empty: accepted
    } cases[] = {
        {"other character", json{{"char_id", " TISMORE "}, {"settings", {{"speed", 2}}}}.dump(),
         "Look|This look is for TISMORE, but the active character is DUNMARCH.\n\nSwitch to TISMORE first, then import."},
        {"array", "[1, 2]", "Look|That file is not a valid Ostrebane look."},
        {"broken", "{", "Look|That file could not be read:\n"},
        {"same character in capitals", json{{"char_id", " DUNMARCH "}, {"settings", {{"speed", 2}}}}.dump(), ""},
        {"no char_id", json{{"settings", {{"speed", 1.5}}}}.dump(), ""},
        {"bare settings", json{{"speed", 1.25}, {"glow", true}, {"wallpaper_mode", true}, {"data", 3}}.dump(), ""},
    };
    for (const auto& c : cases) {
        osbn::test::write_text(QString::fromStdString(p), c.text);
        view.warnings.clear();
        const json before = *s.user_settings;
        s._import_look();
        if (c.warning.empty()) {
            EXPECT_TRUE(view.warnings.empty()) << c.what;
        } else {
            ASSERT_EQ(view.warnings.size(), 1u) << c.what;
            EXPECT_EQ(view.warnings[0].substr(0, c.warning.size()), c.warning) << c.what;
            EXPECT_EQ(*s.user_settings, before) << c.what;
        }
    }
    EXPECT_EQ((*s.user_settings)["speed"], 1.25);
    EXPECT_EQ((*s.user_settings)["glow"], true);
    EXPECT_EQ((*s.user_settings)["keep"], 7);
    EXPECT_FALSE(s.user_settings->contains("wallpaper_mode"));
    EXPECT_FALSE(s.user_settings->contains("data"));
    EXPECT_EQ(view.shown.back(), std::make_pair(std::string("speed"), 1.25));
    EXPECT_EQ(osbn::test::log_lines_with("[Looks] Imported 2 settings from " + p + " \u2014 waiting for APPLY").size(), 1u);
    EXPECT_TRUE(view.enabled);
    // A warning box that cannot be shown is logged instead.
    view.warn_throws = true;
    osbn::test::write_text(QString::fromStdString(p), "[]");
    s._import_look();
    EXPECT_EQ(osbn::test::log_lines_with("[Looks] That file is not a valid Ostrebane look. (no display)").size(), 1u);
}

// A look carries picture paths into badge and banner drawing: only stock asset names and images
// in the program's own user-image folders are taken; never the look's user_slots.
TEST_F(Staged, ImportedPicturePathsAreConfined) {
    const std::string own = osbn::paths::user_data_dir() + "/user_banners/dunmarch_1.png";
    StagedSettings s("dunmarch", nullptr, &view);
    s.build(json{{"banner", {{"user_slots", {own, "", ""}}}}}, json::object());
    const std::string p = dir + "/evil.json";
    view.open_path = p;
    osbn::test::write_text(QString::fromStdString(p),
                           json{{"settings",
                                 {{"badge", {{"frame", "../../../etc/passwd"}, {"content", "\\\\evil-host\\share\\x.png"},
                                             {"user_slots", {"/tmp/a.png", "/tmp/b.png", "/tmp/c.png"}}}},
                                  {"banner", {{"frame", "banners/banner_base.png"}, {"custom", own},
                                              {"content", "/home/other/secret.png"},
                                              {"base", osbn::paths::user_data_dir() + "/user_banners/../json/x.png"}}}}}}
                               .dump());
    s._import_look();
    const json& badge = (*s.user_settings)["badge"];
    EXPECT_EQ(badge["frame"], "badges/badge_base.png");
    EXPECT_EQ(badge["content"], "badges/badge.png");
    EXPECT_FALSE(badge.contains("user_slots"));
    const json& banner = (*s.user_settings)["banner"];
    EXPECT_EQ(banner["frame"], "banners/banner_base.png");
    EXPECT_EQ(banner["custom"], own);
    EXPECT_EQ(banner["content"], "banners/banner1.png");
    EXPECT_EQ(banner["base"], "none");
    EXPECT_EQ(banner["user_slots"], json::array({own, "", ""}));
}
