#include <gtest/gtest.h>

#include <QFile>

#include "character/definition_writer.h"
#include "character/load_pass.h"
#include "fake_host.h"

using osbn::json;
using namespace osbn::character;

TEST(DefinitionWriter, OneLineBlocks) {
    const json def = {{"a", {{"offset_x", -12}, {"offset_y", 4.5}, {"scale", 1.0}}},
                      {"b", {{"offset_y", 1}, {"offset_x", 2}, {"scale", 1}}},
                      {"c", {{"offset_x", 1}, {"offset_y", 2}, {"scale", 3}, {"z", 4}}},
                      {"d", {{"default", 0.5}, {"min", 0}, {"max", 1}}},
                      {"e", {{"default", 0.5}, {"min", 0}, {"max", 1}, {"ui_key", "k"}}},
                      {"f", {{"default", 0.00001}, {"min", 0}, {"max", 1}}},
                      {"g", "caf\u00e9"}};
    const std::string text = compact_definition_text(def);
    EXPECT_NE(text.find("\"a\": {\"offset_x\": -12, \"offset_y\": 4.5, \"scale\": 1.0},"), std::string::npos) << text;
    EXPECT_NE(text.find("\"d\": {\"default\": 0.5, \"min\": 0, \"max\": 1},"), std::string::npos);
    EXPECT_NE(text.find("\"b\": {\n"), std::string::npos);
    EXPECT_NE(text.find("\"c\": {\n"), std::string::npos);
    EXPECT_NE(text.find("\"e\": {\n"), std::string::npos);
    EXPECT_NE(text.find("\"f\": {\n"), std::string::npos);
    EXPECT_NE(text.find("caf\\u00e9"), std::string::npos);
    EXPECT_EQ(osbn::parse_json(text), def);
}

// The writer must not turn the merged live configuration into the definition: slider blocks
// stay blocks, with the current values as their defaults.
TEST(DefinitionWriter, WritesThePristineDefinitionWithNewDefaults) {
    const QString dir = osbn::test::fresh_dir("writer");
    const std::string core_path = (dir + "/core.json").toStdString();
    const std::string user_path = (dir + "/user.json").toStdString();
    const json def = {{"master_scale", {{"ui_key", "master_scale"}, {"default", 1.0}, {"min", 0.5}, {"max", 2.0}}},
                      {"effects", {{"sword", {{"ui_slot", "w"}, {"enabled", false}, {"params", {{"speed", {{"ui_key", "speed"}, {"default", 1}, {"min", 0}, {"max", 3}}}}}}}}}};
    osbn::test::write_text(QString::fromStdString(core_path), def.dump(2));
    osbn::test::write_text(QString::fromStdString(user_path), json{{"speed", 2.5}, {"master_scale", 0.8}}.dump());
    osbn::test::FakeHost host;
    load_hunter_json(host, core_path, user_path);
    ASSERT_EQ((*host.state.hunter_cfg)["effects"]["sword"]["params"]["speed"], 2.5);
    save_hunter_json(host, core_path);
    const json written = osbn::read_json_file(core_path);
    EXPECT_EQ(written["effects"]["sword"]["params"]["speed"],
              json({{"ui_key", "speed"}, {"default", 2.5}, {"min", 0}, {"max", 3}}));
    EXPECT_EQ(written["master_scale"]["default"], 0.8);
    EXPECT_EQ(written["effects"]["sword"]["enabled"], false);  // no load-pass switches leak in
    EXPECT_FALSE(written.contains("textures"));
}
