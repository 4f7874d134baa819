// The overlay's sounds against the real sound manager and worker: ambience parameters, the
// character's sound files (plain tree and packs), the per-frame cues, the gaze gesture with its
// voice lines, clip lengths and the nomvek background loop.
#include "audio_test_support.h"

#include "base/log.h"
#include "assets/pak_fixture.h"
#include "audio/overlay_sound.h"
#include "audio/sound_effects.h"

#include <QFileInfo>

#include <mutex>
#include <sys/stat.h>
#include <stdexcept>

using namespace osbn::audio_test;
using osbn::json;
using osbn::OverlaySound;
using osbn::SoundManager;

namespace {

struct FakeHost : osbn::OverlaySoundHost {
    std::string id = "korvel";
    json cfg = json::object();
    json user = json::object();
    std::map<std::string, double> anim;
    std::set<std::string> failing_keys;
    bool display_off = false;
    bool click_through = true;
    std::optional<QRect> geometry = QRect(1000, 500, 400, 800);

    std::string char_id() const override { return id; }
    const json& hunter_cfg() const override { return cfg; }
    const json& user_data() const override { return user; }
    std::optional<double> anim_number(const std::string& key) const override {
        if (failing_keys.count(key)) throw std::runtime_error("boom");
        auto it = anim.find(key);
        return it == anim.end() ? std::nullopt : std::optional<double>(it->second);
    }
    bool display_is_off() const override { return display_off; }
    bool click_through_mode() const override { return click_through; }
    std::optional<QRect> window_geometry() const override { return geometry; }
};

class OverlaySoundTest : public ::testing::Test {
protected:
    QString scratch;
    QString root;
    FakeHost host;
    std::unique_ptr<OverlaySound> snd;
    std::mutex lock;
    std::vector<std::string> sent;
    double now = 1000.0;

    void SetUp() override {
        scratch = use_fresh_audio_files();
        root = osbn::test::fresh_dir("root");
        osbn::test::init_reader(root, {}, osbn::test::TEST_PASS, true);
        SoundManager::_reset_state_for_tests();
        SoundManager::_set_worker_executable(worker_exe());
        SoundManager::_set_command_tap([this](const std::string& line) {
            std::lock_guard<std::mutex> g(lock);
            sent.push_back(line);
        });
        SoundManager::set_master_volume(1.0);  // the worker is up before the first frame
        snd = std::make_unique<OverlaySound>(host);
        snd->clock = [this] { return now; };
        snd->pick_index = [](std::size_t) { return std::size_t(0); };
        osbn::clear_log_ring();
        take();
    }
    void TearDown() override {
        SoundManager::_set_command_tap(nullptr);
        SoundManager::_reset_state_for_tests();
    }
    QString sound(const QString& cid, const QString& name, double seconds = 0.2) {
        const QString p = root + "/animations/" + cid + "/sounds/" + name;
        QDir().mkpath(QFileInfo(p).absolutePath());
        write_wav(p, seconds);
        return p;
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }
    static int count_with(const std::vector<std::string>& lines, const std::string& part) {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    void ambience(const json& params, bool enabled = true) {
        host.cfg["effects"]["ambience"] = {{"enabled", enabled}, {"params", params}};
    }
};

TEST_F(OverlaySoundTest, AmbienceParametersFollowTheBlockTheUserAndTheClamp) {
    ambience({{"walk_volume", 0.4},
              {"hover_volume", 1.7},
              {"bloom_volume", "loud"},
              {"gaze_volume", {{"ui_key", "gaze_vol"}, {"default", 0.3}}},
              {"equip_volume", {{"ui_key", "equip_vol"}, {"default", 0.6}}},
              {"wing_rub_volume", {{"ui_key", "rub"}}},
              {"master_volume", {{"ui_key", "master"}, {"default", 0.8}}}});
    host.user = {{"gaze_vol", 0.9}, {"equip_vol", "much"}, {"master", -2}};
    struct Case {
        const char* key;
        double def;
        double want;
    };
    for (const Case& c : std::vector<Case>{{"walk_volume", 1.0, 0.4},
                                           {"hover_volume", 1.0, 1.0},      // clamped
                                           {"bloom_volume", 0.7, 0.7},      // not a number: the caller's default
                                           {"gaze_volume", 1.0, 0.9},       // the user's value wins
                                           {"equip_volume", 0.5, 0.6},      // unreadable user value: the block's default
                                           {"wing_rub_volume", 0.25, 0.25},  // a block without default
                                           {"master_volume", 1.0, 0.0},     // user value clamped
                                           {"absent", 1.5, 1.0}}) {         // missing: default clamped
        EXPECT_DOUBLE_EQ(snd->_read_ambience_param(c.key, c.def), c.want) << c.key;
    }
    ambience(json::object());
    EXPECT_EQ(snd->_read_ambience_param("master_volume", 1.0), 0.0) << "no params: everything reads 0";
    ambience({{"walk_volume", 0.4}}, false);
    EXPECT_EQ(snd->_read_ambience_param("walk_volume", 1.0), 0.0) << "disabled block";
}

TEST_F(OverlaySoundTest, SoundFilesComeFromThePlainTreeWithSafeNamesOnly) {
    const QString walk = sound("korvel", "bee_walking_sound.wav");
    EXPECT_EQ(snd->_resolve_walking_sound_path(), walk.toStdString());
    EXPECT_FALSE(snd->_resolve_sound_path("missing.wav"));
    sound("korvel", "../secret.wav");
    for (const std::string name : {"../secret.wav", "..", "a/b.wav", "/etc/passwd", ""})
        EXPECT_FALSE(snd->_resolve_sound_path(name)) << name;
    host.id = "";
    const QString bee = sound("KORVEL", "x.wav");
    EXPECT_EQ(snd->_resolve_sound_path("x.wav"), bee.toStdString()) << "no id at all: the bee's folder";
    host.cfg["char_id"] = "nomvek";
    const QString nom = sound("nomvek", "x.wav");
    EXPECT_EQ(snd->_resolve_sound_path("x.wav"), nom.toStdString());
    EXPECT_EQ(osbn::get_recent_log().find("[Overlay/Sound]"), std::string::npos);
}

TEST_F(OverlaySoundTest, PackedSoundsAreCopiedOnceAndAgainWhenTheCopyVanished) {
    const QString tree = osbn::test::fresh_dir("tree");
    const QString packs = osbn::test::fresh_dir("packs");
    write_wav((QDir().mkpath(tree + "/animations/korvel/sounds"), tree + "/animations/korvel/sounds/bee_hovering_sound.wav"), 0.2);
    osbn::test::pack_tree(tree, packs);
    osbn::test::init_reader(root, {packs});
    ASSERT_TRUE(osbn::pak::PAK_MODE());

    EXPECT_FALSE(snd->_resolve_sound_path("not_packed.wav"));
    const auto copy = snd->_resolve_sound_path("bee_hovering_sound.wav");
    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(QString::fromStdString(*copy)).size(),
              QFileInfo(tree + "/animations/korvel/sounds/bee_hovering_sound.wav").size());
    EXPECT_EQ(snd->_resolve_sound_path("bee_hovering_sound.wav"), copy);
    const std::string log = osbn::get_recent_log();
    EXPECT_NE(log.find("[Overlay/Sound] Sound temp dir: "), std::string::npos);
    QFile::remove(QString::fromStdString(*copy));
    EXPECT_EQ(snd->_resolve_sound_path("bee_hovering_sound.wav"), copy);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(*copy))) << "a copy removed while running is made again";
}

// In pack mode only the packs are read: a loose file beside the program (a sound, a link to a
// device, a FIFO) never stands in for a packed one, and one the packs lack is not played.
TEST_F(OverlaySoundTest, InPackModeLooseFilesBesideTheProgramAreNeverRead) {
    const QString tree = osbn::test::fresh_dir("tree");
    const QString packs = osbn::test::fresh_dir("packs");
    const QString packed = tree + "/animations/korvel/sounds/bee_hovering_sound.wav";
    write_wav((QDir().mkpath(tree + "/animations/korvel/sounds"), packed), 0.2);
    osbn::test::pack_tree(tree, packs);
    osbn::test::init_reader(root, {packs});
    ASSERT_TRUE(osbn::pak::PAK_MODE());

    sound("korvel", "bee_hovering_sound.wav", 0.5);  // a different loose file under the same name
    const auto copy = snd->_resolve_sound_path("bee_hovering_sound.wav");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(QString::fromStdString(*copy).startsWith(root + "/animations/")) << *copy;
    EXPECT_EQ(QFileInfo(QString::fromStdString(*copy)).size(), QFileInfo(packed).size());

    const QString loose_dir = root + "/animations/korvel/sounds/";
    QFile::link("/dev/zero", loose_dir + "bee_walking_sound.wav");
    ::mkfifo((loose_dir + "first_bloom_sound.wav").toUtf8().constData(), 0600);
    sound("korvel", "loose_only.wav");
    for (const std::string name : {"bee_walking_sound.wav", "first_bloom_sound.wav", "loose_only.wav"})
        EXPECT_FALSE(snd->_resolve_sound_path(name)) << name;
    // Through the sound manager as well: the asset tree's loose file is not played.
    EXPECT_FALSE(SoundManager::_resolve_playable((loose_dir + "loose_only.wav").toStdString()));
    EXPECT_EQ(SoundManager::_resolve_playable(*copy), copy) << "a copy made out of the packs plays as it is";
}

TEST_F(OverlaySoundTest, CuesSendCommandsOnlyWhenSomethingChanges) {
    ambience({{"master_volume", 0.8}, {"background_volume", 0.5}, {"walk_volume", 1.0}, {"wing_rub_volume", 0.7}});
    const QString bg = sound("korvel", "background_sound.wav");
    sound("korvel", "bee_walking_sound.wav");
    sound("korvel", "bee_wings_rubbing_sound.wav");
    sound("korvel", "bee_hovering_sound.wav");

    ASSERT_TRUE(snd->sound_step());
    auto lines = take();
    EXPECT_EQ(count_with(lines, R"("op": "master_volume", "volume": 0.8)"), 1);
    EXPECT_EQ(count_with(lines, "\"key\": \"bee_background\", \"path\": \"" + bg.toStdString() + "\", \"volume\": 0.5"), 1);
    EXPECT_EQ(count_with(lines, "bee_walk\""), 0) << "no walking loop before the first step";

    // Steady state: a hundred frames with everything off or unchanged cost no command at all.
    for (int frame = 0; frame < 100; ++frame) snd->sound_step();
    EXPECT_TRUE(take().empty());

    host.anim["walk_active"] = 0.5;
    host.anim["wing_vibration_envelope"] = 0.9;
    snd->sound_step();
    lines = take();
    EXPECT_EQ(count_with(lines, R"("op": "loop_start", "key": "bee_walk")"), 1);
    EXPECT_EQ(count_with(lines, R"("key": "bee_walk", "path")") , 1);
    EXPECT_EQ(count_with(lines, R"("op": "loop_start", "key": "bee_wing_rub")"), 1);

    host.anim["walk_active"] = 0.0;
    host.anim["wing_vibration_envelope"] = 0.5;
    snd->sound_step();
    lines = take();
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"op": "loop_volume", "key": "bee_walk", "volume": 0.0})",
                                               R"({"op": "loop_stop", "key": "bee_wing_rub"})"}))
        << "the walking loop stays warm at volume 0; the buzz loop stops once";
    snd->sound_step();
    EXPECT_TRUE(take().empty());

    // Hovering at lift 0 keeps the 0.45 floor.
    host.anim["wing_flap_active"] = 1.0;
    snd->sound_step();
    EXPECT_EQ(count_with(take(), R"("key": "bee_hover", "path")"), 1);
    EXPECT_TRUE(SoundManager::is_loop_active("bee_hover"));

    // Character switch: every loop the manager holds is stopped, the walk goes cold.
    host.id = "dunmarch";
    snd->sound_step();
    lines = take();
    EXPECT_EQ(count_with(lines, "loop_stop"), 3);  // walk, hover, background (the buzz was stopped already)
    EXPECT_FALSE(snd->_walk_loop_warm);
    EXPECT_TRUE(snd->_extracted_sounds.empty());
}

TEST_F(OverlaySoundTest, TheBloomPlaysOnTheRisingEdgeOnly) {
    ambience({{"bloom_volume", 0.6}});
    const QString bloom = sound("korvel", "first_bloom_sound.wav");
    const std::string play = "{\"op\": \"play\", \"path\": \"" + bloom.toStdString() + "\", \"volume\": 0.6}";
    snd->sound_step();
    take();
    for (double p : {0.5, 0.6, 0.9, 0.7}) {
        host.anim["body_petals_active"] = p;
        snd->sound_step();
    }
    EXPECT_EQ(count_with(take(), play), 1);
    host.anim["body_petals_active"] = 0.0;
    snd->sound_step();
    host.anim["body_petals_active"] = 1.0;
    snd->sound_step();
    EXPECT_EQ(count_with(take(), play), 1);
}

TEST_F(OverlaySoundTest, WithTheDisplayOffOnlyTheSwitchCheckRunsAndNothingRestarts) {
    ambience({{"background_volume", 0.5}, {"gaze_volume", 1.0}});
    host.id = "nomvek";
    sound("nomvek", "background_sound.wav");
    sound("nomvek", "Nomvek_background.wav");
    snd->sound_step();
    snd->frame_tick(0, 0);
    EXPECT_TRUE(SoundManager::is_loop_active("nomvek_background"));
    // What the power handler does before the display sleeps.
    SoundManager::stop_all_audio();
    take();
    host.display_off = true;
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_FALSE(snd->sound_step());
        snd->frame_tick(0, 0);
    }
    EXPECT_TRUE(take().empty()) << "neither the ambience nor the nomvek loop comes back while the display is off";
    host.display_off = false;
    snd->sound_step();
    snd->frame_tick(0, 0);
    EXPECT_TRUE(SoundManager::is_loop_active("nomvek_background"));
    EXPECT_TRUE(SoundManager::is_loop_active("bee_background"));
}

TEST_F(OverlaySoundTest, AFailingUpdaterIsLoggedOnceAndTheOthersGoOn) {
    ambience({{"master_volume", 0.5}, {"hover_volume", 1.0}});
    host.failing_keys = {"wing_flap_active"};
    for (int frame = 0; frame < 5; ++frame) snd->sound_step();
    const std::string log = osbn::get_recent_log();
    std::size_t n = 0;
    for (std::size_t pos = 0; (pos = log.find("[Overlay/Sound] _update_hovering_sound EXCEPTION: boom", pos)) != std::string::npos; ++pos) ++n;
    EXPECT_EQ(n, 1u) << log;
    EXPECT_EQ(SoundManager::get_master_volume(), 0.5);
}

TEST_F(OverlaySoundTest, NomvekBackgroundFollowsTheCharacterAndItsVolume) {
    sound("nomvek", "Nomvek_background.wav");
    ambience({{"background_volume", 0.4}});
    host.id = "NOMVEK";
    const QString nom = sound("NOMVEK", "Nomvek_background.wav");
    snd->_update_nomvek_background();
    EXPECT_EQ(take().back(), "{\"op\": \"loop_start\", \"key\": \"nomvek_background\", \"path\": \"" + nom.toStdString() + "\", \"volume\": 0.4}");
    snd->_update_nomvek_background();
    EXPECT_TRUE(take().empty());
    host.id = "tismore";
    for (int tick = 0; tick < 50; ++tick) snd->_update_nomvek_background();
    EXPECT_EQ(take(), std::vector<std::string>{R"({"op": "loop_stop", "key": "nomvek_background"})"});
}

// ---- gaze -------------------------------------------------------------------------------

class GazeTest : public OverlaySoundTest {
protected:
    QString line_a, line_b;
    void SetUp() override {
        OverlaySoundTest::SetUp();
        line_a = sound("korvel", "hello.wav", 3.0);
        line_b = sound("korvel", "bye.WAV", 1.0);
        host.cfg["effects"]["ambience"] = {{"gaze_files", {"hello.wav", "bye.WAV", 7, "notes.txt"}}, {"params", {{"gaze_volume", 0.7}}}};
        // Eyes at the window's centre across and a quarter down: (1200, 700); radius 100.
        host.cfg["effects"]["eyes"] = {{"crop", {{"x", 40}, {"y", 40}, {"w", 20}, {"h", 20}, {"canvas_w", 100}, {"canvas_h", 200}}},
                                       {"params", {{"cursor_gaze_radius_px", {{"default", 100}}}}}};
        snd->sound_step();
        take();
    }
    // Moves the cursor along x (y at the eyes) with 0.05 s between ticks.
    void wave(std::initializer_list<double> xs, double y = 700) {
        for (double x : xs) {
            now += 0.05;
            snd->_gaze_play_tick(x, y);
        }
    }
    int plays() { return count_with(take(), R"("op": "play")"); }
};

TEST_F(GazeTest, ThePoolKeepsWavNamesInOrder) {
    EXPECT_EQ(snd->_gaze_files(), (std::vector<std::string>{"hello.wav", "bye.WAV"}));
    host.cfg["effects"]["ambience"] = {{"gaze_files", "x"}, {"params", {{"gaze_files", {"p.wav"}}}}};
    EXPECT_EQ(snd->_gaze_files(), std::vector<std::string>{"p.wav"});
}

TEST_F(GazeTest, ThreeStrokesBeforeTheEyesSpeakTwoDoNot) {
    wave({1200, 1218, 1200});  // seed, direction, one reversal
    EXPECT_EQ(plays(), 0);
    wave({1218});  // second reversal inside the circle
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(*snd->_gaze_last_file, "hello.wav");
    EXPECT_NEAR(snd->_gaze_cd_until, now + 3.0 + 5.0, 1e-9) << "clip length plus five seconds";
    // During the cooldown nothing is tracked.
    wave({1200, 1218, 1200, 1218});
    EXPECT_EQ(plays(), 0);
    now = snd->_gaze_cd_until + 0.01;
    wave({1200, 1218, 1200, 1218});
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(*snd->_gaze_last_file, "bye.WAV") << "never the same line twice in a row";
}

TEST_F(GazeTest, StrokesShorterThanEighteenPixelsOrOutsideTheCircleDoNotCount) {
    wave({1200, 1217.9, 1200, 1217.9});
    EXPECT_EQ(plays(), 0);
    EXPECT_EQ(snd->_gaze_dir, 0);
    // Reversals between the radius and 1.5 x radius turn without counting.
    snd->_gaze_seed_x.reset();
    wave({1300, 1318, 1300, 1318}, 750);  // ~125 px from the eyes
    EXPECT_EQ(plays(), 0);
    EXPECT_EQ(snd->_gaze_swings, 0);
    EXPECT_NE(snd->_gaze_dir, 0);
    // Beyond 1.5 x radius the gesture is abandoned.
    wave({1400});
    EXPECT_EQ(snd->_gaze_dir, 0);
    EXPECT_FALSE(snd->_gaze_seed_x);
}

TEST_F(GazeTest, AStallOfMoreThanTwoSecondsStartsOverAndMoveModeSuspends) {
    wave({1200, 1218, 1200});
    now += 2.5;
    wave({1218});
    EXPECT_EQ(plays(), 0);
    EXPECT_EQ(snd->_gaze_dir, 0) << "started over, seeded at the current x";
    host.click_through = false;
    wave({1236, 1200, 1236, 1200});
    EXPECT_EQ(plays(), 0);
    EXPECT_EQ(snd->_gaze_dir, 0);
}

TEST_F(GazeTest, ClipLengthsComeFromTheWavHeaderOrFourSeconds) {
    EXPECT_NEAR(snd->_gaze_clip_duration(line_a.toStdString()), 3.0, 1e-9);
    auto write_fmt = [&](const QString& name, uint16_t tag, uint32_t rate) {
        auto u32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
        QByteArray data(4800, '\0');
        QByteArray fmt = u16(tag) + u16(1) + u32(rate) + u32(rate * 4) + u16(4) + u16(32);
        QByteArray out = "RIFF" + u32(0) + "WAVE" + "LIST" + u32(3) + "abc" + QByteArray(1, '\0') + "fmt " + u32(16) + fmt + "data" + u32(data.size()) + data;
        QFile f(scratch + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(out);
        return (scratch + "/" + name).toStdString();
    };
    EXPECT_NEAR(snd->_gaze_clip_duration(write_fmt("pcm32.wav", 1, 1200)), 1.0, 1e-9) << "odd chunk padded";
    EXPECT_EQ(snd->_gaze_clip_duration(write_fmt("float.wav", 3, 48000)), 4.0);
    EXPECT_EQ(snd->_gaze_clip_duration(write_fmt("rate0.wav", 1, 0)), 4.0);
    EXPECT_EQ(snd->_gaze_clip_duration((scratch + "/none.wav").toStdString()), 4.0);
}

}  // namespace
