// scripts/setup.sh as a user meets it: without a display `run` stops before anything is built
// and says what to do; a user who is not root and has no sudo is told which packages to
// install and how. The script runs from a copy (it builds beside itself), with stand-ins for
// the system commands that decide these cases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "support/test_support.h"

namespace {

struct Result {
    int status = -1;
    QString out, err;
};

class SetupScript : public ::testing::Test {
protected:
    QString copy;  // a folder holding scripts/setup.sh and scripts/packages.txt
    QString bin;   // the only folder on PATH

    void SetUp() override {
        copy = osbn::test::fresh_dir("setup_copy");
        bin = osbn::test::fresh_dir("setup_bin");
        QDir().mkpath(copy + "/scripts");
        for (const char* f : {"setup.sh", "packages.txt"}) {
            ASSERT_TRUE(QFile::copy(osbn::test::source_dir() + "/scripts/" + f, copy + "/scripts/" + f)) << f;
        }
        for (const char* tool : {"bash", "dirname", "xargs", "echo", "grep", "nproc", "cat"}) {
            const QString real = QString("/usr/bin/") + tool;
            ASSERT_TRUE(QFile::link(QFile::exists(real) ? real : QString("/bin/") + tool, bin + "/" + tool)) << tool;
        }
    }
    void fake(const QString& name, const QByteArray& script) {
        QFile f(bin + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/bash\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Result run(const QStringList& args, const QProcessEnvironment& env) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(bin + "/bash", QStringList{copy + "/scripts/setup.sh"} + args);
        Result r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QProcessEnvironment base_env() const {
        QProcessEnvironment env;
        env.insert("PATH", bin);
        env.insert("HOME", copy);
        return env;
    }
};

TEST_F(SetupScript, RunWithoutADisplayStopsBeforeBuildingAndSaysWhatToDo) {
    fake("dpkg-query", "echo 'install ok installed'\n");
    fake("id", "echo 0\n");
    fake("cmake", "echo cmake-was-called >&2; exit 3\n");
    const Result r = run({"run"}, base_env());
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no display")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("bash scripts/setup.sh build")) << "names what can be done without one";
    EXPECT_FALSE(r.err.contains("cmake-was-called")) << "nothing was built";
    EXPECT_FALSE(QDir(copy + "/build").exists());
}

TEST_F(SetupScript, AUserWithoutSudoIsToldWhichPackagesToInstallAndHow) {
    fake("dpkg-query", "exit 1\n");  // nothing installed
    fake("id", "echo 1000\n");
    fake("apt-get", "echo apt-get-was-called >&2; exit 3\n");
    QProcessEnvironment env = base_env();
    env.insert("DISPLAY", ":99");
    for (const char* mode : {"deps", "run"}) {
        SCOPED_TRACE(mode);
        const Result r = run({mode}, env);
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("command not found")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("apt-get-was-called"));
        EXPECT_TRUE(r.err.contains("these packages are missing: build-essential cmake ninja-build")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("apt-get install -y --no-install-recommends build-essential")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("As root")) << r.err.toStdString();
    }
}

}  // namespace
