// The real program binary: one instance per user.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "support/test_support.h"

namespace {

QString program() { return osbn::test::binary_dir() + "/bin/ostrebane"; }

QProcessEnvironment program_env(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", root + "/appdata");
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    env.insert("QT_QPA_PLATFORM", "xcb");  // the overlay window needs a real GL surface
    QDir().mkpath(root + "/run");
    QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

}  // namespace

TEST(Program, SecondInstanceIsRefusedWithStatusZero) {
    ASSERT_TRUE(QFile::exists(program())) << program().toStdString();
    const QString root = osbn::test::fresh_dir("program");
    const QProcessEnvironment env = program_env(root);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program(), {"--autostart"});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first instance holds its lock once the lock file exists.
    QElapsedTimer t;
    t.start();
    const QString lock_dir = root + "/run";
    while (QDir(lock_dir).entryList({"*.lock"}, QDir::Files).isEmpty() && t.elapsed() < 10000) QThread::msleep(20);
    ASSERT_FALSE(QDir(lock_dir).entryList({"*.lock"}, QDir::Files).isEmpty()) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program(), {"--autostart"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().contains("[Overlay] Already running. Exiting."));
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance is untouched";

    // Another user's lock folder (another runtime dir) does not block.
    QProcessEnvironment other = env;
    other.insert("XDG_RUNTIME_DIR", root + "/run-other");
    QDir().mkpath(root + "/run-other");
    QFile::setPermissions(root + "/run-other", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess third;
    third.setProcessEnvironment(other);
    third.start(program(), {"--autostart"});
    ASSERT_TRUE(third.waitForStarted(5000));
    EXPECT_FALSE(third.waitForFinished(1500)) << third.readAllStandardOutput().toStdString();
    third.kill();
    third.waitForFinished(5000);

    first.kill();
    ASSERT_TRUE(first.waitForFinished(5000));

    // A lock left by a dead instance does not keep the next start out.
    QProcess again;
    again.setProcessEnvironment(env);
    again.start(program(), {"--autostart"});
    ASSERT_TRUE(again.waitForStarted(5000));
    EXPECT_FALSE(again.waitForFinished(1500)) << again.readAllStandardOutput().toStdString();
    again.kill();
    again.waitForFinished(5000);
}

namespace {

bool wait_until(const std::function<bool()>& pred, int ms = 30000) { return osbn::test::poll_until(pred, ms, 20); }

bool is_socket(const QString& path) {
    struct stat st {};
    return ::lstat(path.toUtf8().constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

QString instance_name() { return QString("ostrebane-%1").arg(::getuid()); }

// The audio workers registered under `root` that are still running.
std::vector<qint64> running_workers(const QString& root) {
    std::vector<qint64> out;
    QDirIterator it(root + "/appdata", {"orimek_audio_worker_pids.txt"}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            bool ok = false;
            const qint64 pid = line.trimmed().toLongLong(&ok);
            if (!ok || pid <= 0) continue;
            QFile cmdline(QString("/proc/%1/cmdline").arg(pid));
            QFile stat(QString("/proc/%1/stat").arg(pid));
            if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("--audio-worker")) continue;
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray st = stat.readAll();
            const int close = st.lastIndexOf(')');
            if (close > 0 && st.size() > close + 2 && st[close + 2] != 'Z') out.push_back(pid);
        }
    }
    return out;
}

}  // namespace

// SIGTERM (logout, a service stop, kill) and SIGINT (Ctrl+C) end the program the way EXIT APP
// does: the orderly shutdown runs, the status is 0, and neither the lock nor the socket stays
// behind. The socket lives in the user's runtime folder, not in the shared temporary folder.
TEST(Program, TerminationRequestsCloseItInOrderAndLeaveNoLockOrSocket) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const QString root = osbn::test::fresh_dir("program_signal");
        const QString run = root + "/run";
        QProcess p;
        p.setProcessEnvironment(program_env(root));
        p.setStandardOutputFile(root + "/out.log");
        p.setStandardErrorFile(root + "/err.log");
        p.start(program(), {"--autostart"});
        ASSERT_TRUE(p.waitForStarted(5000));
        const QString lock = run + "/" + instance_name() + ".lock";
        const QString socket = run + "/" + instance_name();
        ASSERT_TRUE(wait_until([&] { return QFile::exists(lock) && is_socket(socket); }, 60000))
            << "the lock and the socket in the runtime folder";
        // Past the start-up: the event loop runs.
        ASSERT_TRUE(wait_until([&] {
            QFile f(root + "/out.log");
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("[Overlay] Startup: ");
        }, 60000));
        ASSERT_TRUE(wait_until([&] { return !running_workers(root).empty(); }, 60000)) << "the audio worker runs";
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), sig), 0);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_TRUE(wait_until([&] { return running_workers(root).empty(); })) << "the audio worker went with it";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(lock));
        EXPECT_FALSE(QFileInfo::exists(socket));
        QFile out(root + "/out.log");
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray text = out.readAll();
        EXPECT_TRUE(text.contains("[Overlay] Stopping loops cleanly...")) << text.toStdString();
    }
}

// A lock file left behind whose process id now belongs to a live process of another program,
// or that was written under another host name, does not keep the program out: only a lock a
// live instance holds does.
TEST(Program, AStaleLockNamingALiveProcessOfAnotherProgramDoesNotBlock) {
    QProcess other;
    other.start("sleep", {"300"});
    ASSERT_TRUE(other.waitForStarted(5000));
    for (const QByteArray& host : {QSysInfo::machineHostName().toUtf8(), QByteArray("another-host")}) {
        SCOPED_TRACE(host.toStdString());
        const QString root = osbn::test::fresh_dir("program_stale");
        const QProcessEnvironment env = program_env(root);
        const QString lock = root + "/run/" + instance_name() + ".lock";
        {
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(other.processId()) + "\nostrebane\n" + host + "\n");
            f.flush();
            // Older than the moment a starting instance needs between creating and locking it.
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(root + "/out.log");
        p.start(program(), {"--autostart"});
        ASSERT_TRUE(p.waitForStarted(5000));
        const bool runs = wait_until([&] {
            QFile f(root + "/out.log");
            return (f.open(QIODevice::ReadOnly) && f.readAll().contains("[Overlay] Startup: ")) ||
                   p.state() == QProcess::NotRunning;
        }, 60000) && p.state() == QProcess::Running;
        QFile out(root + "/out.log");
        out.open(QIODevice::ReadOnly);
        EXPECT_TRUE(runs) << out.readAll().toStdString();
        p.kill();
        p.waitForFinished(5000);
    }
    other.kill();
    other.waitForFinished(5000);
}

// An audio worker that a killed run left behind (registered in the pid file, still running)
// is ended when the program starts.
TEST(Program, AnAudioWorkerLeftByAnEarlierRunIsEndedAtStart) {
    const QString root = osbn::test::fresh_dir("program_orphan");
    QProcessEnvironment env = program_env(root);
    env.insert("SDL_AUDIODRIVER", "dummy");
    QProcess orphan;  // its input stays open: the test holds it
    orphan.setProcessEnvironment(env);
    orphan.start(program(), {"--audio-worker"});
    ASSERT_TRUE(orphan.waitForStarted(5000));
    const QByteArray id = QByteArray::number(orphan.processId()) + "\n";
    ASSERT_TRUE(wait_until([&] {
        QDirIterator it(root + "/appdata", {"orimek_audio_worker_pids.txt"}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(id)) return true;
        }
        return false;
    })) << "the worker registered itself";

    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(root + "/out.log");
    p.start(program(), {"--autostart"});
    ASSERT_TRUE(p.waitForStarted(5000));
    EXPECT_TRUE(orphan.waitForFinished(60000)) << "the orphan was ended";
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished(5000);
}

// Killed outright (kill -9), the program cannot clean up, but its audio worker still ends with it.
TEST(Program, AKilledProgramTakesItsAudioWorkerWithIt) {
    const QString root = osbn::test::fresh_dir("program_kill");
    QProcess p;
    p.setProcessEnvironment(program_env(root));
    p.setStandardOutputFile(root + "/out.log");
    p.start(program(), {"--autostart"});
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(wait_until([&] { return !running_workers(root).empty(); }, 60000)) << "the audio worker runs";
    p.kill();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(wait_until([&] { return running_workers(root).empty(); })) << "the audio worker went with it";
}
