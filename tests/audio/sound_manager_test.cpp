// The sound manager with its real worker process: start on the first command, master volume
// first, replacement after a crash with the cooldown, loop diffing, reload and orphan clean-up
// through the pid registry, shutdown, and sound resolution with its extraction cache.
#include "audio_test_support.h"

#include "assets/pak_fixture.h"
#include "assets/pak_loader.h"
#include "assets/private_files.h"

#include "audio/sound_effects.h"

#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

using namespace osbn::audio_test;
using osbn::SoundManager;

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    QString dir;
    QString tone;
    std::mutex lock;
    std::vector<std::string> sent;

    void SetUp() override {
        dir = use_fresh_audio_files();
        tone = dir + "/tone.wav";
        write_wav(tone, 0.3);
        SoundManager::_reset_state_for_tests();
        SoundManager::_set_worker_executable(worker_exe());
        SoundManager::_set_command_tap([this](const std::string& line) {
            std::lock_guard<std::mutex> g(lock);
            sent.push_back(line);
        });
    }
    void TearDown() override {
        SoundManager::_set_command_tap(nullptr);
        SoundManager::_reset_state_for_tests();
        SoundManager::_set_worker_executable({});
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }
    static void wait_for_cooldown() { QThread::msleep(1050); }
};

TEST_F(SoundManagerTest, CommandLinesAreWrittenInTheWorkersFormat) {
    EXPECT_EQ(osbn::SoundCommand().text("op", "play").text("path", "/a/t\xC3\xB6n\"\\.wav").number("volume", 1.0).line(),
              R"({"op": "play", "path": "/a/t\u00f6n\"\\.wav", "volume": 1.0})");
    const std::vector<std::pair<double, std::string>> floats = {
        {1.0, "1.0"}, {0.5, "0.5"}, {0.52, "0.52"}, {0.0, "0.0"}, {-0.3, "-0.3"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e-05, "1e-05"}, {100000.0, "100000.0"}, {1e16, "1e+16"}, {2.5e-4, "0.00025"}};
    for (const auto& [v, text] : floats) EXPECT_EQ(osbn::sound_float_text(v), text) << v;
    EXPECT_EQ(osbn::SoundCommand().text("op", "x").text("key", "\xF0\x9F\x90\x9D").line(),
              R"({"op": "x", "key": "\ud83d\udc1d"})");
}

TEST_F(SoundManagerTest, TheFirstCommandStartsAWorkerThatGetsTheMasterVolumeFirst) {
    const long long gen = SoundManager::_worker_generation();
    SoundManager::play_path(tone.toStdString(), 0.7);
    const auto lines = take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"op": "master_volume", "volume": 1.0})");
    EXPECT_EQ(lines[1], "{\"op\": \"play\", \"path\": \"" + tone.toStdString() + "\", \"volume\": 0.7}");
    EXPECT_EQ(SoundManager::_worker_generation(), gen + 1);
    const long pid = SoundManager::_worker_pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(worker_log().contains(QString("] [parent pid %1] spawned worker pid %2\n").arg(::getpid()).arg(pid)));
    EXPECT_TRUE(wait_until([&] {
        return read_text(QString::fromStdString(osbn::audio_files::pidfile_path())).contains(QString::number(pid) + "\n");
    }));
}

TEST_F(SoundManagerTest, AKilledWorkerIsReplacedAfterTheCooldownAndLoopsComeBack) {
    SoundManager::set_master_volume(0.5);
    SoundManager::start_loop("hum", tone.toStdString(), 0.4);
    const long first = SoundManager::_worker_pid();
    ASSERT_GT(first, 0);
    take();
    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(wait_until([&] { return !process_alive(first); }));

    // Within 1.0 s of the last start attempt the command is dropped and nothing starts.
    SoundManager::play_path(tone.toStdString());
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(SoundManager::_worker_pid(), -1);

    wait_for_cooldown();
    const long long gen = SoundManager::_worker_generation();
    // The loop's record belongs to the dead worker: the next call starts it again.
    SoundManager::start_loop("hum", tone.toStdString(), 0.4);
    const auto lines = take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"op": "master_volume", "volume": 0.5})");
    EXPECT_EQ(lines[1], "{\"op\": \"loop_start\", \"key\": \"hum\", \"path\": \"" + tone.toStdString() + "\", \"volume\": 0.4}");
    EXPECT_EQ(SoundManager::_worker_generation(), gen + 1);
    const long second = SoundManager::_worker_pid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    // The record was written before the start, with the old generation: one more full send.
    SoundManager::start_loop("hum", tone.toStdString(), 0.4);
    EXPECT_EQ(take().size(), 1u);
    SoundManager::start_loop("hum", tone.toStdString(), 0.4);
    EXPECT_TRUE(take().empty());
}

TEST_F(SoundManagerTest, LoopsCostCommandsOnlyWhenSomethingChanged) {
    const std::string key_line = "{\"op\": \"loop_start\", \"key\": \"k\", \"path\": \"" + tone.toStdString() + "\", ";
    SoundManager::set_master_volume(1.0);  // the worker runs before the loop starts
    take();
    SoundManager::start_loop("k", tone.toStdString(), 0.5);
    EXPECT_EQ(take(), std::vector<std::string>{key_line + "\"volume\": 0.5}"});
    EXPECT_TRUE(SoundManager::is_loop_active("k"));

    SoundManager::start_loop("k", tone.toStdString(), 0.5);
    SoundManager::start_loop("k", tone.toStdString(), 0.51);  // within 0.012 of the last sent
    EXPECT_TRUE(take().empty());
    SoundManager::start_loop("k", tone.toStdString(), 0.52);  // measured from 0.500, not 0.510
    EXPECT_EQ(take(), std::vector<std::string>{R"({"op": "loop_volume", "key": "k", "volume": 0.52})"});
    SoundManager::set_loop_volume("k", 0.53);
    EXPECT_TRUE(take().empty());
    SoundManager::set_loop_volume("k", 0.6);
    EXPECT_EQ(take(), std::vector<std::string>{R"({"op": "loop_volume", "key": "k", "volume": 0.6})"});

    QThread::msleep(1050);  // heartbeat: the full command again, with the current volume
    SoundManager::start_loop("k", tone.toStdString(), 0.6);
    EXPECT_EQ(take(), std::vector<std::string>{key_line + "\"volume\": 0.6}"});

    // Rate loops are plain loops; the rate is ignored.
    SoundManager::start_rate_loop("r", tone.toStdString(), 1.0, 1.7);
    EXPECT_EQ(take().size(), 1u);
    SoundManager::set_rate_loop_rate("r", 0.5);
    EXPECT_TRUE(take().empty());

    // A change of sound that cannot be resolved sends nothing and keeps the old record.
    SoundManager::start_loop("k", (dir + "/missing.wav").toStdString(), 0.6);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(SoundManager::is_loop_active("k"));

    // Unknown keys: a volume is passed on, a stop is not (owners stop every frame).
    SoundManager::set_loop_volume("never", 0.3);
    EXPECT_EQ(take(), std::vector<std::string>{R"({"op": "loop_volume", "key": "never", "volume": 0.3})"});
    for (int frame = 0; frame < 300; ++frame) SoundManager::stop_loop("never");
    EXPECT_TRUE(take().empty());

    SoundManager::stop_rate_loop("r");
    EXPECT_EQ(take(), std::vector<std::string>{R"({"op": "loop_stop", "key": "r"})"});
    auto keys = SoundManager::list_active_loop_keys();
    EXPECT_EQ(keys, std::vector<std::string>{"k"});

    SoundManager::stop_all_audio();
    EXPECT_EQ(take(), std::vector<std::string>{R"({"op": "stop_all"})"});
    EXPECT_FALSE(SoundManager::is_loop_active("k"));
    SoundManager::start_loop("k", tone.toStdString(), 0.6);
    EXPECT_EQ(take(), std::vector<std::string>{key_line + "\"volume\": 0.6}"});
    SoundManager::stop_loop("k");
    EXPECT_EQ(take(), std::vector<std::string>{R"({"op": "loop_stop", "key": "k"})"});
    SoundManager::stop_loop("k");
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(worker_log().contains("started loop 'k' from tone.wav") ||
                wait_until([] { return worker_log().contains("started loop 'k' from tone.wav"); }));
}

TEST_F(SoundManagerTest, MasterVolumeIsClampedStoredAndSent) {
    EXPECT_EQ(SoundManager::get_master_volume(), 1.0);
    SoundManager::play_path(tone.toStdString());
    take();
    struct Case {
        double in;
        double stored;
        const char* text;
    };
    const std::vector<Case> cases = {{1.7, 1.0, "1.0"}, {-0.3, 0.0, "0.0"},
                                     {std::numeric_limits<double>::quiet_NaN(), 1.0, "1.0"}, {0.25, 0.25, "0.25"}};
    for (const auto& c : cases) {
        SoundManager::set_master_volume(c.in);
        EXPECT_EQ(SoundManager::get_master_volume(), c.stored) << c.in;
        EXPECT_EQ(take(), std::vector<std::string>{std::string(R"({"op": "master_volume", "volume": )") + c.text + "}"});
    }
    SoundManager::set_master_volume(std::string("0.5"));
    EXPECT_EQ(SoundManager::get_master_volume(), 0.5);
    EXPECT_EQ(take().size(), 1u);
    SoundManager::set_master_volume(std::string("loud"));
    EXPECT_EQ(SoundManager::get_master_volume(), 0.5);
    EXPECT_TRUE(take().empty());
}

TEST_F(SoundManagerTest, ReloadKillsEveryRegisteredWorkerButLeavesOtherPrograms) {
    DirectWorker orphan;  // a worker the manager does not track, registered in the pid file
    ASSERT_TRUE(wait_until([&] {
        return read_text(QString::fromStdString(osbn::audio_files::pidfile_path())).contains(QString::number(orphan.proc.processId()));
    }));
    QProcess other;
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    {
        QFile f(QString::fromStdString(osbn::audio_files::pidfile_path()));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QString("\nabc\n  %1  \n").arg(other.processId()).toUtf8());
    }
    SoundManager::reload_worker();
    EXPECT_TRUE(orphan.proc.waitForFinished(3000)) << "the orphan worker was killed";
    EXPECT_EQ(other.state(), QProcess::Running) << "another program keeps running";
    EXPECT_TRUE(worker_log().contains("reload_worker[unspecified]: killed tracked pid None, killed 1 orphan(s) from pidfile, cooldown cleared"))
        << worker_log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(osbn::audio_files::pidfile_path())));
    EXPECT_EQ(QFileInfo(QString::fromStdString(osbn::audio_files::pidfile_path())).size(), 0);
    other.kill();
    other.waitForFinished();

    // A tracked worker, loops forgotten, and the next start comes at once.
    SoundManager::start_loop("k", tone.toStdString(), 1.0);
    const long tracked = SoundManager::_worker_pid();
    ASSERT_GT(tracked, 0);
    SoundManager::reload_worker("display-on");
    EXPECT_FALSE(process_alive(tracked));
    EXPECT_FALSE(SoundManager::is_loop_active("k"));
    EXPECT_TRUE(worker_log().contains(QString("reload_worker[display-on]: killed tracked pid %1, killed ").arg(tracked)));
    take();
    SoundManager::play_path(tone.toStdString());
    EXPECT_EQ(take().size(), 2u) << "no cooldown after a reload";
    EXPECT_GT(SoundManager::_worker_pid(), 0);
}

TEST_F(SoundManagerTest, ShutdownKillsTheWorkerAndALaterCommandStartsANewOne) {
    SoundManager::play_path(tone.toStdString());
    const long pid = SoundManager::_worker_pid();
    ASSERT_GT(pid, 0);
    SoundManager::shutdown_worker();
    EXPECT_TRUE(wait_until([&] { return !process_alive(pid); }));
    SoundManager::shutdown_worker();
    EXPECT_EQ(SoundManager::_worker_pid(), -1);
    wait_for_cooldown();
    take();
    SoundManager::play_path(tone.toStdString());
    EXPECT_EQ(take().size(), 2u);
    EXPECT_GT(SoundManager::_worker_pid(), 0);
}

TEST_F(SoundManagerTest, WithoutAnExecutableCommandsAreDroppedSilently) {
    SoundManager::_set_worker_executable(dir.toStdString() + "/no-such-program");
    for (int i = 0; i < 50; ++i) SoundManager::play_path(tone.toStdString());
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(osbn::audio_files::log_path())));
}

TEST_F(SoundManagerTest, AFloodWhileTheWorkerIsBusyKeepsTheMasterVolume) {
    // The disk driver's output folder does not exist yet: the worker's main thread retries the
    // mixer every 0.5 s while the commands pile up in its queue, until the folder is made.
    const QString disk = dir + "/later/manager.raw";
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", disk.toUtf8());
    SoundManager::set_master_volume(1.0);  // starts the worker
    ASSERT_TRUE(wait_until([] { return worker_log().contains("Mix_OpenAudio() failed (attempt 1): "); }, 20000));
    SoundManager::set_master_volume(0.25);
    // A command that finds the pipe full is dropped; on a busy machine the worker's reader may
    // lag, so the flood goes on until 5000 lines and the tone's line have been written.
    auto written = [&](const std::string& part) {
        std::lock_guard<std::mutex> g(lock);
        return std::count_if(sent.begin(), sent.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    QElapsedTimer t;
    t.start();
    for (int frame = 0; written("loop_volume") < 5000 && t.elapsed() < 60000; ++frame)
        SoundManager::set_loop_volume("x", (frame % 2) ? 0.2 : 0.8);
    while (written("\"play\"") < 1 && t.elapsed() < 60000) SoundManager::play_path(tone.toStdString(), 1.0);
    ASSERT_EQ(written("loop_volume"), 5000);
    QThread::msleep(300);
    QDir().mkpath(dir + "/later");
    ASSERT_TRUE(wait_until([] { return worker_log().contains("processed 4000 commands"); }, 20000));
    // Until the tone has been mixed (a busy machine may take long); a lost master volume shows
    // as a peak far above the expected one.
    wait_until([&] { return raw_peak(disk) >= 16000 * 0.25 - 400; }, 30000);
    SoundManager::shutdown_worker();
    qputenv("SDL_AUDIODRIVER", "dummy");
    EXPECT_NEAR(raw_peak(disk), 16000 * 0.25, 400);
}

// A worker that stops answering its liveness probe (here: stopped, as one stuck in its sound
// library would be) is killed and replaced without waiting for a command; the replacement gets
// the master volume first and the loops come back at their next start call.
TEST_F(SoundManagerTest, AWorkerThatStopsAnsweringIsKilledAndReplaced) {
    SoundManager::_set_probe_timing(0.1, 3.0);
    SoundManager::set_master_volume(0.5);
    SoundManager::start_loop("hum", tone.toStdString(), 0.4);
    const long first = SoundManager::_worker_pid();
    ASSERT_GT(first, 0);
    const long long gen = SoundManager::_worker_generation();
    take();
    ASSERT_EQ(::kill(static_cast<pid_t>(first), SIGSTOP), 0);
    ASSERT_TRUE(wait_until([&] { return !process_alive(first); }, 60000)) << worker_log().toStdString();
    ASSERT_TRUE(wait_until([&] { return SoundManager::_worker_pid() > 0; }, 30000)) << "a new worker runs";
    EXPECT_NE(SoundManager::_worker_pid(), first);
    EXPECT_GT(SoundManager::_worker_generation(), gen);
    EXPECT_TRUE(worker_log().contains(QString("worker pid %1 did not answer for ").arg(first))) << worker_log().toStdString();
    const auto lines = take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], R"({"op": "master_volume", "volume": 0.5})");
    SoundManager::start_loop("hum", tone.toStdString(), 0.4);
    const auto again = take();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], "{\"op\": \"loop_start\", \"key\": \"hum\", \"path\": \"" + tone.toStdString() + "\", \"volume\": 0.4}");
}

// A worker whose main thread is stuck inside the sound library (the disk driver opening a FIFO
// for writing blocks until a reader comes) stops answering, although its reader thread runs,
// and is killed.
TEST_F(SoundManagerTest, AWorkerStuckInTheSoundLibraryIsKilled) {
    const QString device = dir + "/device.raw";
    ASSERT_EQ(::mkfifo(device.toUtf8().constData(), 0600), 0);
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", device.toUtf8());
    SoundManager::_set_probe_timing(0.2, 3.0);
    SoundManager::play_path(tone.toStdString());
    const long first = SoundManager::_worker_pid();
    qputenv("SDL_AUDIODRIVER", "dummy");  // its replacement plays
    qunsetenv("SDL_DISKAUDIOFILE");
    ASSERT_GT(first, 0);
    EXPECT_TRUE(wait_until([&] { return !process_alive(first); }, 90000)) << worker_log().toStdString();
    EXPECT_TRUE(worker_log().contains(QString("worker pid %1 did not answer for ").arg(first)));
    EXPECT_TRUE(wait_until([&] { return SoundManager::_worker_pid() > 0; }, 30000)) << "a new worker runs";
}

// In pack mode only the packs are read: a loose gear sound under the same name, or one that
// is a link to a device, never stands in for the packed one.
TEST_F(SoundManagerTest, InPackModeGearSoundsComeFromThePacksOnly) {
    const QString root = osbn::test::fresh_dir("root");
    const QString tree = osbn::test::fresh_dir("tree");
    const QString packs = osbn::test::fresh_dir("packs");
    const QString packed = tree + "/animations/interface/gear_sounds/equip.wav";
    QDir().mkpath(QFileInfo(packed).absolutePath());
    write_wav(packed, 0.1, 9000);
    osbn::test::pack_tree(tree, packs);
    osbn::test::init_reader(root, {packs});
    ASSERT_TRUE(osbn::pak::PAK_MODE());

    const QString loose = osbn::test::fresh_dir("loose");
    write_wav(loose + "/equip.wav", 0.3, 100);
    ASSERT_TRUE(QFile::link("/dev/zero", loose + "/zero.wav"));
    const auto copy = SoundManager::_resolve_gear_sound("equip.wav", loose.toStdString());
    ASSERT_TRUE(copy);
    EXPECT_NE(*copy, (loose + "/equip.wav").toStdString());
    QFile a(QString::fromStdString(*copy)), b(packed);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_FALSE(SoundManager::_resolve_gear_sound("zero.wav", loose.toStdString()));
}

// ---- resolution ----------------------------------------------------------------------------

class SoundResolution : public SoundManagerTest {
protected:
    QString assets;
    QString cache;
    void SetUp() override {
        SoundManagerTest::SetUp();
        assets = osbn::test::fresh_dir("assets");
        qputenv("OSBN_ASSET_ROOT", assets.toUtf8());
        QDir().mkpath(assets + "/animations/interface/gear_sounds");
        QDir().mkpath(assets + "/animations/korvel/sounds");
        write_wav(assets + "/animations/interface/gear_sounds/equip.wav", 0.1);
        write_wav(assets + "/animations/korvel/sounds/Buzz.wav", 0.1, 9000);
        cache = QString::fromStdString(osbn::private_files::dir());
    }
    void TearDown() override {
        qunsetenv("OSBN_ASSET_ROOT");
        SoundManagerTest::TearDown();
    }
    static QByteArray bytes(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(SoundResolution, AGearSoundIsTakenLooseOrCopiedOnceFromTheAssets) {
    const QString loose_dir = osbn::test::fresh_dir("loose");
    write_wav(loose_dir + "/equip.wav", 0.1, 100);
    EXPECT_EQ(SoundManager::_resolve_gear_sound("equip.wav", loose_dir.toStdString()), (loose_dir + "/equip.wav").toStdString());
    EXPECT_FALSE(QFileInfo::exists(cache + "/ostrebane_audio_cache_gear")) << "a loose file needs no copy";

    const auto copy = SoundManager::_resolve_gear_sound("equip.wav", dir.toStdString() + "/empty");
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, (cache + "/ostrebane_audio_cache_gear/equip.wav").toStdString());
    EXPECT_EQ(bytes(QString::fromStdString(*copy)), bytes(assets + "/animations/interface/gear_sounds/equip.wav"));
    struct stat st {};
    ASSERT_EQ(::stat((cache + "/ostrebane_audio_cache_gear").toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);

    EXPECT_FALSE(SoundManager::_resolve_gear_sound("nothing.wav", dir.toStdString()));
    SoundManager::play("nothing.wav", dir.toStdString());
    EXPECT_TRUE(take().empty());
    SoundManager::play("equip.wav", dir.toStdString(), 0.6);
    const auto lines = take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "{\"op\": \"play\", \"path\": \"" + *copy + "\", \"volume\": 0.6}");
}

TEST_F(SoundResolution, NamesThatAreNotOneFileNameAreRefused) {
    write_wav(dir + "/outside.wav", 0.1);
    for (const std::string name : {"../outside.wav", "..", ".", "", "a/equip.wav", "/etc/passwd", "..\\equip.wav"}) {
        EXPECT_FALSE(SoundManager::_resolve_gear_sound(name, dir.toStdString() + "/sub")) << name;
    }
}

TEST_F(SoundResolution, AStaleOrMissingCopyIsWrittenAgain) {
    const std::string key = "animations/korvel/sounds/Buzz.wav";
    const auto copy = SoundManager::_resolve_playable(key);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, (cache + "/ostrebane_audio_cache_snd/korvel_sounds_buzz.wav").toStdString());
    const QByteArray good = bytes(assets + "/" + QString::fromStdString(key));
    EXPECT_EQ(bytes(QString::fromStdString(*copy)), good);

    // Deleted behind the program's back while it runs: extracted again.
    QFile::remove(QString::fromStdString(*copy));
    EXPECT_EQ(SoundManager::_resolve_playable(key), copy);
    EXPECT_EQ(bytes(QString::fromStdString(*copy)), good);

    // A later run finds a copy cut short by a crash, or one from an older pack: rewritten.
    for (const QByteArray& stale : {good.left(good.size() / 2), QByteArray(good.size(), 'x')}) {
        SoundManager::_reset_state_for_tests();
        QFile f(QString::fromStdString(*copy));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stale);
        f.close();
        EXPECT_EQ(SoundManager::_resolve_playable(key), copy);
        EXPECT_EQ(bytes(QString::fromStdString(*copy)), good);
    }
    // A good copy from an earlier run is reused unchanged.
    SoundManager::_reset_state_for_tests();
    struct stat before {}, after {};
    ::stat(copy->c_str(), &before);
    EXPECT_EQ(SoundManager::_resolve_playable(key), copy);
    ::stat(copy->c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(SoundResolution, ExistenceCheck) {
    EXPECT_FALSE(SoundManager::sound_exists(""));
    EXPECT_TRUE(SoundManager::sound_exists(dir.toStdString()));
    EXPECT_TRUE(SoundManager::sound_exists("animations/korvel/sounds/Buzz.wav"));
    EXPECT_FALSE(SoundManager::sound_exists("animations/korvel/sounds/none.wav"));
    EXPECT_EQ(SoundManager::_resolve_playable(tone.toStdString()), tone.toStdString());
    EXPECT_FALSE(SoundManager::_resolve_playable(""));
}

}  // namespace
