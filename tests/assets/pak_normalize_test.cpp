// Lookup keys: the two-step rule, and paths under the program's own asset root.
#include <gtest/gtest.h>

#include "assets/pak_loader.h"
#include "pak_fixture.h"

using osbn::pak::_normalize;

namespace {

struct Case {
    const char* path;
    const char* key;
};

TEST(Normalize, TwoStepRule) {
    osbn::test::init_reader("/opt/ostrebane", {}, osbn::test::TEST_PASS, true);
    const Case cases[] = {
        {R"(C:\Games\Ostrebane\animations\KORVEL\origins\audio\part_1.mp3)", "korvel/origins/audio/part_1.mp3"},
        {R"(D:\x\animations\quillet\codex\quillet_armory.png)", "quillet/codex/quillet_armory.png"},
        {R"(D:\x\animations\quillet\textures/feet_icon.png)", "quillet/textures/feet_icon.png"},
        {"animations/interface/config_frame.png", "interface/config_frame.png"},
        {"ANIMATIONS\\_shared\\lore\\images\\Map.PNG", "_shared/lore/images/map.png"},
        {"Animations/Korvel/form_1/core_korvel_form_1.json", "korvel/form_1/core_korvel_form_1.json"},
        // Both steps run one after the other.
        {"animations/a/animations/b", "b"},
        // Whole segments only.
        {"xanimations/a.png", "xanimations/a.png"},
        {"/data/myanimations/a.png", "/data/myanimations/a.png"},
        // No animations segment: slashes and case only.
        {"Interface\\Tray.PNG", "interface/tray.png"},
        {"", ""},
        {"animations/", ""},
        {"/srv/animations/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(_normalize(c.path), c.key) << c.path;
}

TEST(Normalize, PathUnderTheAssetRootIsTakenRelativeToIt) {
    // An install folder whose own path holds a folder named "animations".
    osbn::test::init_reader("/home/ann/animations/ostrebane", {}, osbn::test::TEST_PASS, true);
    const Case cases[] = {
        {"/home/ann/animations/ostrebane/animations/quillet/body.png", "quillet/body.png"},
        {"/home/ann/animations/ostrebane//animations/quillet/body.png", "quillet/body.png"},
        {R"(\home\ann\animations\ostrebane\animations\KORVEL\a.png)", "korvel/a.png"},
        {"/HOME/ann/Animations/ostrebane/animations/x.json", "x.json"},
        {"/home/ann/animations/ostrebane/interface/logo.png", "interface/logo.png"},
        // Outside the root the plain rule applies.
        {"/home/bob/animations/ostrebane/animations/quillet/body.png", "ostrebane/animations/quillet/body.png"},
        // The root's name as a prefix of another folder is not the root.
        {"/home/ann/animations/ostrebane2/animations/q.png", "ostrebane2/animations/q.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(_normalize(c.path), c.key) << c.path;
}

TEST(Normalize, RootWithTrailingSlashOrWindowsSeparators) {
    osbn::test::init_reader(R"(C:\Program Files\animations\Ostrebane\)", {}, osbn::test::TEST_PASS, true);
    EXPECT_EQ(_normalize(R"(C:\Program Files\animations\Ostrebane\animations\nomvek\core_nomvek.json)"),
              "nomvek/core_nomvek.json");
    EXPECT_EQ(_normalize("C:/Program Files/animations/Ostrebane/animations/nomvek/x.png"), "nomvek/x.png");
}

}  // namespace
