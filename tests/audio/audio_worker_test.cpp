// The audio worker as a real process: the line protocol, volume scaling (checked on the samples
// the disk driver writes), the queue's drop-oldest rule and its exits.
#include "audio_test_support.h"

#include "assets/private_files.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

using namespace osbn::audio_test;

namespace {

class AudioWorker : public ::testing::Test {
protected:
    QString dir;
    QString tone;
    void SetUp() override {
        dir = use_fresh_audio_files();
        tone = dir + "/tone.wav";
        write_wav(tone, 0.5, 16000);
    }
    QByteArray play(const QString& path, const QString& volume_member = {}) const {
        QByteArray l = "{\"op\": \"play\", \"path\": \"" + path.toUtf8() + "\"";
        if (!volume_member.isEmpty()) l += ", \"volume\": " + volume_member.toUtf8();
        return l + "}\n";
    }
    // A worker on the disk driver whose output folder does not exist yet: its mixer fails to
    // open and is retried every 0.5 s, so lines that arrive meanwhile pile up in its queue until
    // the test makes the folder (open_gate).
    static QString gated_output(const QString& folder, const QString& name) { return folder + "/later/" + name; }
    static bool wait_gate_closed() {
        return wait_until([] { return worker_log().contains("Mix_OpenAudio() failed (attempt 1): "); }, 20000);
    }
    static void open_gate(const QString& folder) { QDir().mkpath(folder + "/later"); }
};

TEST_F(AudioWorker, ScalesEveryStartByVolumeAndMaster) {
    struct Case {
        const char* master;  // member text of master_volume, or nullptr for none
        const char* volume;  // member text of play's volume, or nullptr for none
        double level;        // expected level of the sound
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, 1.0},  // a new worker plays at master 1.0 and full volume
        {"0.5", "2.0", 1.0},      // 2.0 x 0.5 is clamped to full level
        {"0.5", "0.5", 0.25},
        {"1.7", "0.5", 0.5},      // the master factor is clamped to 1.0
        {"0.5", "-0.3", 0.0},     // negative volume plays silently
        {"0.5", "\"abc\"", 0.0},  // a volume that is not a number plays silently
    };
    std::vector<std::unique_ptr<DirectWorker>> workers;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        workers.push_back(std::make_unique<DirectWorker>("disk", dir + QString("/out%1.raw").arg(i)));
        if (cases[i].master) workers.back()->send(QByteArray("{\"op\": \"master_volume\", \"volume\": ") + cases[i].master + "}\n");
        workers.back()->send(play(tone, cases[i].volume ? QString(cases[i].volume) : QString()));
    }
    // Input closed early would drop queued lines: wait for every worker to run, then for the sound.
    ASSERT_TRUE(wait_until([&] { return worker_log().count("entering main dispatch loop") == int(cases.size()); }, 20000));
    QThread::msleep(700);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(workers[i]->finish(), 0);
        const int peak = raw_peak(dir + QString("/out%1.raw").arg(i));
        EXPECT_NEAR(peak, 16000 * cases[i].level, 16000 * 0.02 + 1) << "case " << i;
    }
}

TEST_F(AudioWorker, LoopCommandsKeepOneChannelPerKey) {
    const QString other = dir + "/other.wav";
    write_wav(other, 0.5, 8000, 660.0);
    DirectWorker w("disk", dir + "/loops.raw");
    w.send("{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + tone.toUtf8() + "\", \"volume\": 0.2}\n");
    // The same key and path again only changes the volume: no second channel, no second line.
    w.send("{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + tone.toUtf8() + "\", \"volume\": 0.5}\r\n");
    w.send("\n   \n");
    // Another path where nothing exists leaves the loop playing.
    w.send("{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + dir.toUtf8() + "/missing.wav\"}\n");
    // Unknown keys: no effect, no loop created, nothing written.
    w.send("{\"op\": \"loop_volume\", \"key\": \"nobody\", \"volume\": 0.3}\n");
    w.send("{\"op\": \"loop_stop\", \"key\": \"nobody\"}\n");
    w.send("{\"op\": \"play\", \"path\": \"" + dir.toUtf8() + "/missing.wav\"}\n");
    w.send("{\"op\": \"loop_start\", \"key\": \"b\", \"path\": \"" + other.toUtf8() + "\", \"volume\": 0.0}\n");
    ASSERT_TRUE(wait_until([] { return worker_log().contains("started loop 'b'"); }, 20000));
    QThread::msleep(300);
    w.send("{\"op\": \"stop_all\"}\n");
    w.send("{\"op\": \"loop_volume\", \"key\": \"a\", \"volume\": 1.0}\n");
    w.send("{\"op\": \"no_such_op\"}\n");
    ASSERT_TRUE(wait_until([] { return worker_log().contains("stop_all"); }, 20000));
    QThread::msleep(100);
    EXPECT_EQ(w.finish(), 0);
    const QString log = worker_log();
    EXPECT_EQ(log.count("started loop 'a' from tone.wav"), 1) << log.toStdString();
    EXPECT_EQ(log.count("started loop 'b' from other.wav"), 1);
    EXPECT_EQ(log.count("stop_all \u2014 cleared all loops"), 1);
    EXPECT_FALSE(log.contains("missing.wav")) << "missing files are dropped silently";
    EXPECT_FALSE(log.contains("nobody"));
    EXPECT_FALSE(log.contains("crashed"));
    // Loop a at 0.5, the volume of its second line (loop b plays silently).
    EXPECT_NEAR(raw_peak(dir + "/loops.raw"), 16000 * 0.5, 400);
}

TEST_F(AudioWorker, ReplacingALoopsFileRestartsItOnTheNewFile) {
    const QString other = dir + "/other.wav";
    write_wav(other, 0.5, 8000, 660.0);
    DirectWorker w;
    w.send("{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + tone.toUtf8() + "\"}\n");
    w.send("{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + other.toUtf8() + "\"}\n");
    wait_until([] { return worker_log().contains("from other.wav"); }, 20000);
    EXPECT_EQ(w.finish(), 0);
    const QString log = worker_log();
    EXPECT_TRUE(log.contains("started loop 'a' from tone.wav"));
    EXPECT_TRUE(log.contains("started loop 'a' from other.wav"));
}

TEST_F(AudioWorker, CountsOnlyLinesWithAnOpAndTalliesEveryHundred) {
    DirectWorker w;
    QByteArray batch;
    for (int i = 0; i < 30; ++i) batch += "not json\n{\"op\": \"\"}\n{\"op\": null}\n{\"volume\": 1}\n";
    for (int i = 0; i < 100; ++i) batch += "{\"op\": \"no_such_op\"}\r\n";
    w.send(batch);
    ASSERT_TRUE(wait_until([] { return worker_log().contains("processed 100 commands"); }, 20000));
    QThread::msleep(100);
    EXPECT_EQ(w.finish(), 0);
    const QString log = worker_log();
    EXPECT_TRUE(log.contains("processed 100 commands (queue=")) << log.toStdString();
    EXPECT_FALSE(log.contains("processed 200"));
    EXPECT_FALSE(log.contains("crashed"));
}

TEST_F(AudioWorker, AMemberOfTheWrongTypeIsLoggedAndTheNextLineRuns) {
    DirectWorker w;
    w.send("{\"op\": \"play\", \"path\": 12}\n");
    w.send("{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + tone.toUtf8() + "\"}\n");
    wait_until([] { return worker_log().contains("started loop 'a'"); }, 20000);
    EXPECT_EQ(w.finish(), 0);
    const QString log = worker_log();
    EXPECT_TRUE(log.contains("command dispatch crashed: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("started loop 'a'"));
}

TEST_F(AudioWorker, NonAsciiPathsArriveEscapedAndAreUsedDecoded) {
    const QString named = dir + QString::fromUtf8("/t\xC3\xB6n \xE2\x99\xAA.wav");
    write_wav(named, 0.3);
    DirectWorker w;
    // \u00f6 and \u266a as the sender writes them.
    w.send("{\"op\": \"loop_start\", \"key\": \"k\", \"path\": \"" + dir.toUtf8() + "/t\\u00f6n \\u266a.wav\"}\n");
    wait_until([] { return worker_log().contains("started loop 'k'"); }, 20000);
    EXPECT_EQ(w.finish(), 0);
    EXPECT_TRUE(worker_log().contains(QString::fromUtf8("started loop 'k' from t\xC3\xB6n \xE2\x99\xAA.wav")));
}

TEST_F(AudioWorker, NothingAfterQuitIsCarriedOut) {
    DirectWorker w;
    w.send("{\"op\": \"quit\"}\n{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + tone.toUtf8() + "\"}\n");
    w.proc.waitForFinished(5000);
    EXPECT_EQ(w.proc.state(), QProcess::NotRunning) << w.proc.errorString().toStdString();
    EXPECT_EQ(w.proc.exitCode(), 0) << w.proc.exitStatus();
    const QString log = worker_log();
    EXPECT_TRUE(log.contains("received quit command"));
    EXPECT_TRUE(log.contains("worker exiting cleanly"));
    EXPECT_FALSE(log.contains("started loop"));
}

TEST_F(AudioWorker, StartsLogsAndRegistersItsPid) {
    DirectWorker w;
    ASSERT_TRUE(wait_until([] { return worker_log().contains("entering main dispatch loop"); }));
    EXPECT_EQ(w.finish(), 0);
    const QString log = worker_log();
    const long pid = w.proc.processId();
    (void)pid;
    for (const char* line : {"worker process started", "SDL2_mixer imported", "Mix_OpenAudio() succeeded on attempt 1",
                             "entering main dispatch loop",
                             "stdin reader thread exiting (EOF or error) \u2014 signalling main quit",
                             "worker exiting cleanly"}) {
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    }
    EXPECT_TRUE(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[pid \d+\] worker process started$)",
                                   QRegularExpression::MultilineOption)
                    .match(log)
                    .hasMatch());
    const QString pids = read_text(QString::fromStdString(osbn::audio_files::pidfile_path()));
    EXPECT_TRUE(QRegularExpression(R"(^\d+\n$)").match(pids).hasMatch()) << pids.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(osbn::audio_files::log_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(osbn::private_files::dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AudioWorker, AFloodKeepsTheNewest4096LinesAndTheLatestMasterVolume) {
    const QString out = gated_output(dir, "flood.raw");
    DirectWorker w("disk", out);
    ASSERT_TRUE(wait_gate_closed()) << worker_log().toStdString();  // the main thread retries the mixer
    w.send("{\"op\": \"master_volume\", \"volume\": 0.25}\n");
    QByteArray flood;
    for (int i = 0; i < 5000; ++i) flood += "{\"op\": \"loop_volume\", \"key\": \"x\", \"volume\": 0.5}\n";
    w.send(flood);
    w.send(play(tone));
    QThread::msleep(300);  // let the reader move everything into the queue
    open_gate(dir);
    ASSERT_TRUE(wait_until([] { return worker_log().contains("processed 4000 commands"); }, 20000)) << worker_log().toStdString();
    QThread::msleep(700);
    EXPECT_EQ(w.finish(), 0);
    const QString log = worker_log();
    // The master line kept aside + the newest 4096 lines.
    EXPECT_TRUE(log.contains("processed 4000 commands")) << log.toStdString();
    EXPECT_FALSE(log.contains("processed 4100 commands"));
    EXPECT_NEAR(raw_peak(out), 16000 * 0.25, 400) << "the master volume survived the flood";
}

// Only regular files up to the size cap are opened: a FIFO, a link to a device, a folder and
// an oversized file are refused at once with a load-failure line, and the worker goes on
// playing, answers its probe and ends with its input.
TEST_F(AudioWorker, OnlyRegularFilesUnderTheCapAreOpenedAndTheWorkerStaysResponsive) {
    const QString fifo = dir + "/fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const QString zero = dir + "/zero.wav";
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString folder = dir + "/folder.wav";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString big = dir + "/big.wav";  // sparse: no disk space taken
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 30));
    }
    struct Case {
        QString path;
        const char* reason;
    };
    const std::vector<Case> cases = {{fifo, "not a regular file"},
                                     {zero, "not a regular file"},
                                     {folder, "not a regular file"},
                                     {big, "larger than 67108864 bytes"}};
    DirectWorker w("disk", dir + "/out.raw");
    for (const Case& c : cases) {
        w.send(play(c.path));
        w.send("{\"op\": \"loop_start\", \"key\": \"k\", \"path\": \"" + c.path.toUtf8() + "\"}\n");
    }
    w.send(play(tone));
    w.send("{\"op\": \"ping\"}\n");
    QByteArray answers;
    ASSERT_TRUE(wait_until([&] {
        w.proc.waitForReadyRead(50);
        answers += w.proc.readAllStandardOutput();
        return answers.contains("pong\n");
    }, 30000)) << worker_log().toStdString();
    ASSERT_TRUE(wait_until([&] { return raw_peak(dir + "/out.raw") >= 16000 - 400; }, 30000)) << "the tone after them plays";
    EXPECT_EQ(w.finish(30000), 0);
    const QString log = worker_log();
    for (const Case& c : cases) {
        EXPECT_EQ(log.count("Sound() load failed for " + c.path + ": " + c.reason + "\n"), 2) << c.path.toStdString() << "\n"
                                                                                            << log.toStdString();
    }
    EXPECT_FALSE(log.contains("command dispatch crashed"));
}

// A main thread stuck inside the sound library (here: the disk driver opening a FIFO for
// writing, which blocks until a reader comes) does not keep the worker alive once its input has
// closed: it ends by itself, as an orphan of a dead program must.
TEST_F(AudioWorker, EndsWithItsInputEvenWhileItsMainThreadIsStuck) {
    const QString fifo = dir + "/device.raw";
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    DirectWorker w("disk", fifo);
    ASSERT_TRUE(wait_until([] { return worker_log().contains("SDL2_mixer imported"); }, 30000));
    EXPECT_EQ(w.finish(60000), 0) << worker_log().toStdString();
    const QString log = worker_log();
    EXPECT_TRUE(log.contains("stdin reader thread exiting (EOF or error) \u2014 signalling main quit"));
    EXPECT_TRUE(log.contains("main thread still busy after the end of input \u2014 exiting now")) << log.toStdString();
    EXPECT_FALSE(log.contains("entering main dispatch loop"));
}

TEST_F(AudioWorker, InputClosedWhileTheMixerIsRetriedEndsWithoutTheGaveUpLine) {
    DirectWorker w("no_such_driver");
    ASSERT_TRUE(wait_until([] { return worker_log().contains("Mix_OpenAudio() failed (attempt 1): "); }));
    EXPECT_EQ(w.finish(5000), 0);
    EXPECT_FALSE(worker_log().contains("gave up"));
    EXPECT_FALSE(worker_log().contains("entering main dispatch loop"));
}

TEST_F(AudioWorker, AMixerThatNeverOpensGivesUpAfterThirtySecondsAndExitsNonZero) {
    DirectWorker w("no_such_driver");
    ASSERT_TRUE(w.proc.waitForFinished(45000));
    EXPECT_EQ(w.proc.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(w.proc.exitCode(), 0) << "a worker without audio reports failure";
    const QString log = worker_log();
    EXPECT_TRUE(log.contains("Mix_OpenAudio() failed (attempt 1): "));
    EXPECT_TRUE(log.contains("Mix_OpenAudio() failed (attempt 5): "));
    EXPECT_TRUE(log.contains("Mix_OpenAudio() failed (attempt 10): "));
    EXPECT_FALSE(log.contains("(attempt 2)"));
    EXPECT_TRUE(QRegularExpression(R"(Mix_OpenAudio\(\) gave up after \d+ attempts \(30\.0s\))").match(log).hasMatch());
    EXPECT_FALSE(log.contains("entering main dispatch loop"));
}

TEST_F(AudioWorker, LoopsThatFallSilentTwiceEndTheWorkerForRespawn) {
    const QString bad = dir + "/bad.wav";
    {
        QFile f(bad);
        f.open(QIODevice::WriteOnly);
        f.write("this is not a sound file");
    }
    DirectWorker w;
    w.send("{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + tone.toUtf8() + "\"}\n");
    // A new file that fails to load halts the old channel and leaves the entry: loops, no sound.
    w.send("{\"op\": \"loop_start\", \"key\": \"a\", \"path\": \"" + bad.toUtf8() + "\"}\n");
    ASSERT_TRUE(w.proc.waitForFinished(30000));
    EXPECT_NE(w.proc.exitCode(), 0);
    const QString log = worker_log();
    EXPECT_TRUE(log.contains("Sound() load failed for " + bad + ": "));
    EXPECT_TRUE(log.contains("HEALTH: have 1 loops but Mix_Playing()=0 (silent check #1)")) << log.toStdString();
    EXPECT_TRUE(log.contains("HEALTH: have 1 loops but Mix_Playing()=0 (silent check #2)"));
    EXPECT_TRUE(log.contains("HEALTH: confirmed silent \u2014 exiting for respawn"));
    EXPECT_TRUE(log.endsWith("worker exiting cleanly\n"));
}

}  // namespace
