// The load pass's frame: sources, cache, guard, error frame, publishing and the master scale.
#include <gtest/gtest.h>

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
    void core(const json& j) { osbn::test::write_text(QString::fromStdString(core_path), j.dump(2)); }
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
