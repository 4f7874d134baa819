// The ARMORY's equip sounds through the program's installed player: the sound manager resolves the
// gear sound among the assets and the real worker process plays it (SDL's disk driver records
// what it mixed).
#include "audio_test_support.h"

#include "base/log.h"
#include "assets/pak_loader.h"
#include "assets/private_files.h"
#include "audio/gear_sound_player.h"
#include "audio/sound_effects.h"

#include <mutex>

using namespace osbn::audio_test;
using osbn::SoundManager;
using osbn::json;

namespace {

class GearSounds : public ::testing::Test {
protected:
    QString dir, assets, disk;
    std::mutex lock;
    std::vector<std::string> sent;

    void SetUp() override {
        dir = use_fresh_audio_files();
        assets = osbn::test::fresh_dir("assets");
        disk = dir + "/gear.raw";
        QDir().mkpath(assets + "/animations/interface/gear_sounds");
        write_wav(assets + "/animations/interface/gear_sounds/equip_magic.wav", 1.0, 16000);
        write_wav(assets + "/animations/interface/gear_sounds/equip_cloth.wav", 1.0, 4000);
        qputenv("OSBN_ASSET_ROOT", assets.toUtf8());
        osbn::pak::InitOptions o;
        o.asset_root = assets.toStdString();
        o.force_dev = true;
        osbn::pak::init(o);
        // The worker the manager starts inherits the environment: it mixes into a file.
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", disk.toUtf8());
        SoundManager::_reset_state_for_tests();
        SoundManager::_set_worker_executable(worker_exe());
        SoundManager::_set_command_tap([this](const std::string& line) {
            std::lock_guard<std::mutex> g(lock);
            sent.push_back(line);
        });
        osbn::install_gear_sound_player();
    }
    void TearDown() override {
        osbn::character::set_gear_sound_player(nullptr);
        SoundManager::shutdown_worker();
        SoundManager::_set_command_tap(nullptr);
        SoundManager::_reset_state_for_tests();
        SoundManager::_set_worker_executable({});
        qputenv("SDL_AUDIODRIVER", "dummy");
        qunsetenv("SDL_DISKAUDIOFILE");
        qunsetenv("OSBN_ASSET_ROOT");
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }
    static json core() {
        return json{{"sounds", {{"equip_magic", "equip_magic.wav"}, {"equip_cloth", "equip_cloth.wav"}, {"lost", "gone.wav"}}},
                    {"effects",
                     {{"ambience", {{"enabled", true}, {"params", {{"equip_volume", {{"ui_key", "equip_volume"}, {"default", 0.5}}}}}}},
                      {"cape",
                       {{"ui_slot", "cape"},
                        {"equip_sound", "equip_cloth"},
                        {"variants", json::array({{{"id", "midnight"}, {"equip_sound", "equip_magic"}}, {{"id", "dud"}, {"equip_sound", "lost"}}})}}}}}};
    }
};

}  // namespace

TEST_F(GearSounds, AnArmoryClickReachesTheWorkerAndIsMixed) {
    ASSERT_TRUE(osbn::character::gear_sound_player()) << "installed";
    osbn::clear_log_ring();
    osbn::character::_play_slot_sound(core(), "cape", "cape", "midnight", nullptr);
    EXPECT_NE(osbn::get_recent_log(5).find("[Sound] cape -> equip_magic -> equip_magic.wav (vol=0.50)"), std::string::npos);

    // The sound manager found the gear sound in the assets (copied out of them into its private
    // folder) and sent the worker one play command with the equip volume.
    const std::string copy = osbn::private_files::dir() + "/ostrebane_audio_cache_gear/equip_magic.wav";
    const auto lines = take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"op": "master_volume", "volume": 1.0})");
    EXPECT_EQ(lines[1], "{\"op\": \"play\", \"path\": \"" + copy + "\", \"volume\": 0.5}");
    const long pid = SoundManager::_worker_pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(process_alive(pid));

    // The worker mixed it: the disk driver's output reaches the tone's peak at half volume.
    EXPECT_TRUE(wait_until([&] { return raw_peak(disk) >= 16000 * 0.5 - 400; }, 30000))
        << "peak " << raw_peak(disk) << "\n" << worker_log().toStdString();
    EXPECT_NEAR(raw_peak(disk), 16000 * 0.5, 400);
    EXPECT_FALSE(worker_log().contains("load failed")) << worker_log().toStdString();

    // A sound name whose file is not among the gear sounds sends nothing.
    osbn::character::_play_slot_sound(core(), "cape", "cape", "dud", nullptr);
    EXPECT_TRUE(take().empty());
}

TEST_F(GearSounds, WithoutAnInstalledPlayerNothingIsSent) {
    osbn::character::set_gear_sound_player(nullptr);
    osbn::clear_log_ring();
    osbn::character::_play_slot_sound(core(), "cape", "cape", "", nullptr);
    EXPECT_NE(osbn::get_recent_log(5).find("[Sound] cape -> equip_cloth -> equip_cloth.wav (vol=0.50)"), std::string::npos);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(SoundManager::_worker_pid(), -1) << "no worker started";
}
