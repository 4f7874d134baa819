// The fast variant swap against the full load pass.
#include <gtest/gtest.h>

#include "character/load_pass.h"
#include "character/pyvalue.h"
#include "base/paths.h"
#include "assets/core_path.h"
#include "character/staged_settings.h"
#include "character/variant_swap.h"
#include "fake_host.h"

using osbn::json;
using namespace osbn::character;
using osbn::test::FakeHost;

namespace {

struct Swap : ::testing::Test {
    QString root;
    std::string core_path, user_path;
    FakeHost host;
    void SetUp() override {
        root = osbn::test::fresh_dir("swap-assets");
        qputenv("OSBN_ASSET_ROOT", root.toUtf8());
        core_path = (root + "/animations/dunmarch/core_dunmarch.json").toStdString();
        user_path = (osbn::test::fresh_dir("swap-user") + "/json/dunmarch_settings.json").toStdString();
        for (const char* f : {"form_1/capes/red.png", "form_1/capes/blue.png", "form_1/trim/blue.png", "form_1/m/blue.png",
                              "form_1/trim/red.png", "form_1/capes/gold.png"})
            osbn::test::write_text(root + "/animations/dunmarch/" + f, "png");
        osbn::test::write_text(QString::fromStdString(core_path), core().dump(2));
        host.state.player_form = "form_1";
        osbn::clear_log_ring();
    }
    void TearDown() override { qunsetenv("OSBN_ASSET_ROOT"); }
    static json core() {
        return {{"effects",
                 {{"cape", {{"ui_slot", "cape"}, {"enabled", true}, {"asset_root", "capes"}, {"texture", "base.png"},
                            {"variants",
                             json::array({{{"id", "red"}, {"texture", "capes\\red.png"}, {"textures", {{"trim", "trim/red.png"}}}},
                                          {{"id", "blue"}, {"texture", "capes/blue.png"},
                                           {"textures", {{"trim", "trim/blue.png"}, {"sheet", "trim/blue.png"}}},
                                           {"masks", {{"trim", "m/blue.png"}}}},
                                          {{"id", "gold"}, {"level", 3}, {"texture", "capes/gold.png"}},
                                          {{"id", "wordy"}, {"level", "high"}, {"texture", "capes/gold.png"}},
                                          {{"id", "lit"}, {"enables", {"glow"}}},
                                          {{"id", "bad"}, {"texture", 5}},
                                          {{"id", "gone"}, {"texture", "capes/none.png"}}})}}},
                  {"trim", {{"asset_root", "trim/"}, {"texture", "trim/base.png"}}},
                  {"glow", {{"enabled", false}}}}}};
    }
    void full(const std::string& vid) {
        osbn::test::write_text(QString::fromStdString(user_path), json{{"variants", {{"cape", vid}}}}.dump());
        load_hunter_json(host, core_path, user_path);
    }
    static json view(const json& cfg) {
        return {{"textures", cfg.value("textures", json::object())},
                {"cape", cfg["effects"]["cape"]},
                {"trim", cfg["effects"]["trim"]}};
    }
};

}  // namespace

TEST_F(Swap, EqualsAFreshFullPassOnOwnerAndTargets) {
    full("red");
    // Renderers: one shares the host's object, one holds its own copy.
    auto copy = std::make_shared<json>(*host.state.hunter_cfg);
    host.renderers = {host.state.hunter_cfg, copy, nullptr};
    ASSERT_TRUE(swap_variant(host, "cape", "blue"));
    const json swapped = view(*host.state.hunter_cfg);
    EXPECT_EQ(view(*copy), swapped);
    EXPECT_EQ((*host.state._user_data)["variants"]["cape"], "blue");

    FakeHost fresh;
    fresh.state.player_form = "form_1";
    osbn::test::write_text(QString::fromStdString(user_path), json{{"variants", {{"cape", "blue"}}}}.dump());
    load_hunter_json(fresh, core_path, user_path);
    EXPECT_TRUE(osbn::pyv::deep_equal(swapped, view(*fresh.state.hunter_cfg)));
    EXPECT_EQ(swapped["cape"]["texture"], "blue.png");
    EXPECT_EQ(swapped["trim"]["texture"], "blue.png");
    EXPECT_EQ(swapped["trim"]["mask"], "m/blue.png");
}

TEST_F(Swap, DeclinesAndApplies) {
    full("red");
    struct Case {
        const char* what;
        const char* slot;
        const char* vid;
        json level;
        bool result;
    } cases[] = {
        {"unknown slot", "hat", "red", 1, false},   {"unknown id", "cape", "nope", 1, false},
        {"locked", "cape", "gold", 2, false},      {"unlocked", "cape", "gold", 3, true},
        {"level 0 counts as 1", "cape", "red", 0, true},
        {"switches", "cape", "lit", 5, false},     {"missing file", "cape", "gone", 5, true},
        {"same again", "cape", "gone", 5, true},
    };
    for (const auto& c : cases) {
        host.state.player_level = c.level;
        EXPECT_EQ(swap_variant(host, c.slot, c.vid), c.result) << c.what;
    }
    EXPECT_EQ((*host.state.hunter_cfg)["effects"]["cape"]["texture"], "red.png");  // "gone" kept the last texture
    EXPECT_TRUE(osbn::test::log_lines_with("[swap_variant]").empty());

    osbn::clear_log_ring();
    EXPECT_FALSE(swap_variant(host, "cape", "bad"));
    EXPECT_EQ(osbn::test::log_lines_with("[swap_variant] cape=bad fast path failed: TypeError: ").size(), 1u);
    // A level nobody can read is left to the full pass.
    EXPECT_FALSE(swap_variant(host, "cape", "wordy"));
}

TEST_F(Swap, LeavingAVariantWithSwitchesDeclines) {
    host.state.player_level = 5;
    full("lit");
    EXPECT_TRUE((*host.state.hunter_cfg)["effects"]["glow"]["enabled"].get<bool>());
    EXPECT_FALSE(swap_variant(host, "cape", "blue"));
}

namespace {
struct NullView : StagedSettingsView {
    bool has_apply_btn() override { return false; }
    void set_apply_enabled(bool) override {}
    void commit_focused_value() override {}
    bool show_slider_value(const std::string&, double) override { return false; }
    std::pair<double, double> vram_mb() override { return {0, -1}; }
    bool snapping_enabled() override { return false; }
    void reattach_later(int) override {}
    std::string ask_save_path(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string ask_open_path(const std::string&, const std::string&) override { return {}; }
    void warn(const std::string&, const std::string&) override {}
    void flash_looks_btn(const std::string&) override {}
};
}  // namespace

TEST_F(Swap, VariantClickSwapsOrFallsBackToAFullPass) {
    osbn::paths::set_active_char("dunmarch");
    osbn::test::write_text(QString::fromStdString(osbn::paths::user_json_path()), json{{"variants", {{"cape", "red"}}}}.dump());
    osbn::test::write_text(QString::fromStdString(osbn::core_json_path()), core().dump(2));
    load_hunter_json(host);
    NullView view;
    StagedSettings staged("dunmarch", &host, &view);
    staged.build(json{{"variants", {{"cape", "red"}}}}, json::object());
    host.calls.clear();
    staged.stage_variant("cape", "blue");  // textures only: swapped in place, no pass
    EXPECT_EQ(host.count("apply"), 0);
    EXPECT_EQ((*host.state.hunter_cfg)["effects"]["cape"]["texture"], "blue.png");
    EXPECT_EQ(host.state.preview_user_settings->data, staged.user_settings);
    host.state.player_level = 5;
    staged.stage_variant("cape", "lit");  // switches: the full pass reads the choice from the preview
    EXPECT_EQ(host.count("apply"), 1);
    EXPECT_TRUE((*host.state.hunter_cfg)["effects"]["glow"]["enabled"].get<bool>());
}
