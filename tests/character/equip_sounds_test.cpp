#include <gtest/gtest.h>

#include "character/equip_sounds.h"
#include "fake_host.h"

using osbn::json;
using namespace osbn::character;

namespace {
struct Recorder : GearSoundPlayer {
    std::vector<std::pair<std::string, double>> played;
    void play(const std::string& f, double v) override { played.emplace_back(f, v); }
};

json core(json equip_volume = nullptr) {
    json c = {{"sounds", {{"clank", "clank.ogg"}, {"swish", "swish.ogg"}}},
              {"effects",
               {{"sword", {{"equip_sound", "clank"},
                           {"variants", json::array({{{"id", "gold"}, {"equip_sound", "swish"}}, {{"id", "plain"}}})}}},
                {"odd", {{"equip_sound", "boom"}}}}}};
    if (!equip_volume.is_null()) c["effects"]["ambience"] = {{"params", {{"equip_volume", equip_volume}}}};
    return c;
}
}  // namespace

TEST(EquipSounds, VariantThenItemThenSilence) {
    Recorder r;
    osbn::clear_log_ring();
    _play_slot_sound(core(), "weapon", "sword", "gold", nullptr, r);
    _play_slot_sound(core(), "weapon", "sword", "plain", nullptr, r);
    _play_slot_sound(core(), "weapon", "", "gold", nullptr, r);
    _play_slot_sound(core(), "weapon", "odd", "", nullptr, r);
    ASSERT_EQ(r.played.size(), 2u);
    EXPECT_EQ(r.played[0], std::make_pair(std::string("swish.ogg"), 0.6));
    EXPECT_EQ(r.played[1].first, "clank.ogg");
    EXPECT_EQ(osbn::test::log_lines_with("[Sound] sword -> swish -> swish.ogg (vol=0.60)").size(), 1u);
    EXPECT_EQ(osbn::test::log_lines_with("[Sound] Sound name 'boom' not in library").size(), 1u);
}

TEST(EquipSounds, VolumeSources) {
    EXPECT_DOUBLE_EQ(_equip_sound_volume(core(json{{"default", 1.5}}), nullptr), 1.0);
    EXPECT_DOUBLE_EQ(_equip_sound_volume(core(-0.2), nullptr), 0.0);
    EXPECT_DOUBLE_EQ(_equip_sound_volume(core(), nullptr), 0.6);
    EXPECT_DOUBLE_EQ(_equip_sound_volume(core("loud"), nullptr), 0.6);
    EXPECT_DOUBLE_EQ(_equip_sound_volume(core(0.3), [] { return 0.9; }), 0.9);
    EXPECT_DOUBLE_EQ(_equip_sound_volume(core(0.3), []() -> double { throw std::runtime_error("x"); }), 0.3);
}

TEST(EquipSounds, AmbienceParameterFromTheLiveConfiguration) {
    LiveState live;
    EXPECT_DOUBLE_EQ(_read_ambience_param(live, "equip_volume", 0.6), 0.0);
    live.hunter_cfg = std::make_shared<json>(json{
        {"effects", {{"ambience", {{"enabled", true}, {"params", {{"equip_volume", {{"ui_key", "eqv"}, {"default", 0.4}}}, {"wind", 2.0}}}}}}}});
    EXPECT_DOUBLE_EQ(_read_ambience_param(live, "equip_volume", 0.6), 0.4);
    live._user_data = std::make_shared<json>(json{{"eqv", 0.7}});
    EXPECT_DOUBLE_EQ(_read_ambience_param(live, "equip_volume", 0.6), 0.7);
    live.preview_user_settings = std::make_shared<PreviewSettings>(PreviewSettings{live.char_id, std::make_shared<json>(json{{"eqv", 0.2}})});
    EXPECT_DOUBLE_EQ(_read_ambience_param(live, "equip_volume", 0.6), 0.2);
    EXPECT_DOUBLE_EQ(_read_ambience_param(live, "wind", 0.6), 1.0);
    EXPECT_DOUBLE_EQ(_read_ambience_param(live, "absent", 0.6), 0.6);
    (*live.hunter_cfg)["effects"]["ambience"]["enabled"] = false;
    EXPECT_DOUBLE_EQ(_read_ambience_param(live, "equip_volume", 0.6), 0.0);
}
