// The real program binary: one instance per user.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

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
