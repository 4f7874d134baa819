// The settings file bootstrap.
#include <gtest/gtest.h>

#include <QFile>

#include "character/pyvalue.h"
#include "character/settings_store.h"
#include "fake_host.h"

using osbn::json;
using namespace osbn::character;

namespace {

struct Bootstrap : ::testing::Test {
    QString root, dir;
    std::string core_path, user_path;
    void SetUp() override {
        root = osbn::test::fresh_dir("assets");
        qputenv("OSBN_ASSET_ROOT", root.toUtf8());
        dir = osbn::test::fresh_dir("boot");
        core_path = (root + "/animations/tismore/core_tismore.json").toStdString();
        user_path = (dir + "/json/tismore_settings.json").toStdString();
        osbn::test::write_text(QString::fromStdString(core_path), core().dump(2));
        osbn::clear_log_ring();
    }
    void TearDown() override { qunsetenv("OSBN_ASSET_ROOT"); }
    static json core() {
        return {{"master_scale", {{"ui_key", "master_scale"}, {"default", 0.9}, {"min", 0.1}, {"max", 2}}},
                {"effects",
                 {{"a", {{"params", {{"s", {{"ui_key", "speed"}, {"default", 1}, {"min", 0}, {"max", 2}}}}}}},
                  {"b", {{"params", {{"s", {{"ui_key", "speed"}, {"default", 7}}}}},
                         {"variants", json::array({{{"p", {{"ui_key", "inlist"}, {"default", nullptr}}}}})}}}}}};
    }
    void seed(const json& s) {
        osbn::test::write_text(root + "/animations/_defaults/tismore_settings.json", s.dump());
    }
    json file() { return osbn::read_json_file(user_path); }
    std::vector<std::string> lines() { return osbn::test::log_lines_with("[Defaults]"); }
    void run() { _ensure_default_settings(core_path, user_path, "tismore"); }
};

}  // namespace

TEST_F(Bootstrap, FourCasesWithTheirLines) {
    seed({{"variants", {{"cape", "red"}}}, {"loadout", "text"}, {"speed", 5}, {"__toggle_glow", false},
          {"background_color", "blue"}});
    const json regenerated = {{"master_scale", 0.9}, {"speed", 1},           {"inlist", nullptr},
                              {"variants", {{"cape", "red"}}}, {"__toggle_glow", false}};
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file
        std::vector<std::string> lines;
        bool regenerated;
        bool kept_aside;
    } cases[] = {
        {"no file", nullptr, {"[Defaults] Generated tismore_settings.json from core defaults (5 keys)"}, true, false},
        {"non-object", "[]",
         {"[Defaults] tismore_settings.json is valid JSON but not an object \u2014 regenerating from core defaults",
          "[Defaults] Kept the unreadable file as tismore_settings.json.corrupt",
          "[Defaults] Generated tismore_settings.json from core defaults (5 keys)"},
         true, true},
        {"corrupt", "{\"speed\": 1.5, \"loadout\":",
         {"[Defaults] tismore_settings.json is corrupt \u2014 regenerating from core defaults",
          "[Defaults] Kept the unreadable file as tismore_settings.json.corrupt",
          "[Defaults] Generated tismore_settings.json from core defaults (5 keys)"},
         true, true},
        {"empty object", "{}", {}, false, false},
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(user_path));
        QFile::remove(QString::fromStdString(user_path + ".corrupt"));
        if (c.content) osbn::test::write_text(QString::fromStdString(user_path), c.content);
        osbn::clear_log_ring();
        run();
        EXPECT_EQ(lines(), c.lines) << c.what;
        EXPECT_TRUE(osbn::pyv::deep_equal(file(), c.regenerated ? regenerated : json::object())) << c.what << file().dump();
        EXPECT_EQ(QFile::exists(QString::fromStdString(user_path + ".corrupt")), c.kept_aside) << c.what;
        if (c.kept_aside) {
            QFile aside(QString::fromStdString(user_path + ".corrupt"));
            aside.open(QIODevice::ReadOnly);
            EXPECT_EQ(aside.readAll().toStdString(), c.content);
        }
    }
}

TEST_F(Bootstrap, OtherCorruptFormsAndNonAsciiEscapes) {
    osbn::test::write_text(root + "/animations/tismore/core_tismore.json",
                           json{{"p", {{"ui_key", "name\u00e9"}, {"default", "caf\u00e9"}}}}.dump());
    for (const std::string& bad : {std::string(""), std::string("{\"a\"\xff:1}")}) {
        osbn::test::write_text(QString::fromStdString(user_path), bad);
        osbn::clear_log_ring();
        run();
        EXPECT_EQ(lines().size(), 3u);
    }
    QFile f(QString::fromStdString(user_path));
    f.open(QIODevice::ReadOnly);
    const std::string text = f.readAll().toStdString();
    EXPECT_NE(text.find("\"name\\u00e9\": \"caf\\u00e9\""), std::string::npos) << text;
    EXPECT_NE(text.find("\n  \""), std::string::npos);  // indented by 2
}

TEST_F(Bootstrap, NoParametersOrNoDefinitionWritesNothing) {
    osbn::test::write_text(QString::fromStdString(user_path), "{\"a\":");
    run();  // seed absent is fine; now break the definition
    osbn::test::write_text(QString::fromStdString(user_path), "[1]");
    osbn::test::write_text(root + "/animations/tismore/core_tismore.json", json{{"effects", json::object()}}.dump());
    osbn::clear_log_ring();
    run();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "[Defaults] tismore_settings.json is valid JSON but not an object \u2014 regenerating from core defaults",
                           "[Defaults] Could not read the core JSON \u2014 load-time per-param fallback still applies."}));
    EXPECT_EQ(file(), json::array({1}));
    QFile::remove(QString::fromStdString(user_path));
    run();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(user_path)));
}

TEST_F(Bootstrap, UnwritableFolder) {
    const std::string blocked = (dir + "/blocker/x_settings.json").toStdString();
    osbn::test::write_text(dir + "/blocker", "a file where the folder should be");
    osbn::clear_log_ring();
    _ensure_default_settings(core_path, blocked, "tismore");
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].rfind("[Defaults] Could not write default settings: ", 0), 0u);
}

TEST_F(Bootstrap, DefaultsWalkFirstBlockWinsLaterPathOverrides) {
    const json d = _default_settings_from_core({core_path});
    EXPECT_EQ(d["speed"], 1);
    EXPECT_TRUE(d.contains("inlist"));
    const std::string other = (dir + "/other.json").toStdString();
    osbn::test::write_text(QString::fromStdString(other), json{{"x", {{"ui_key", "speed"}, {"default", 3}}}}.dump());
    EXPECT_EQ(_default_settings_from_core({core_path, other})["speed"], 3);
    EXPECT_EQ(_default_settings_from_core({(dir + "/none.json").toStdString()}), json::object());
}

TEST_F(Bootstrap, EveryUnusableFileIsKeptAsideUnderItsOwnName) {
    // Nesting far deeper than any reader accepts would overflow the stack when written back: it
    // is an unreadable file like any other.
    std::string deep = "{\"master_scale\":0.4,\"variants\":";
    deep += std::string(50000, '[') + std::string(50000, ']') + "}";
    const std::vector<std::string> contents = {"{\"speed\": 1.5, \"loadout\":", "7", deep};
    std::vector<std::string> kept;
    for (const std::string& bad : contents) {
        osbn::test::write_text(QString::fromStdString(user_path), bad);
        osbn::clear_log_ring();
        run();
        EXPECT_TRUE(osbn::pyv::deep_equal(file()["speed"], 1)) << "regenerated";
        ASSERT_EQ(lines().size(), 3u);
        kept.push_back(lines()[1]);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"[Defaults] Kept the unreadable file as tismore_settings.json.corrupt",
                                              "[Defaults] Kept the unreadable file as tismore_settings.json.corrupt.2",
                                              "[Defaults] Kept the unreadable file as tismore_settings.json.corrupt.3"}));
    for (size_t i = 0; i < contents.size(); ++i) {
        const QString aside = QString::fromStdString(user_path + ".corrupt" + (i ? "." + std::to_string(i + 1) : ""));
        QFile f(aside);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << aside.toStdString();
        EXPECT_EQ(f.readAll().toStdString(), contents[i]) << "no copy overwrites an earlier one";
    }
}
