#pragma once
// A private desktop for one test: its own X server (Xvfb, -noreset so the pointer and root
// properties survive clients leaving), optionally a window manager (openbox) and a private
// system-type D-Bus. Each process is started here and stopped by its own process id.
//
// Test programs are connected to the shared X server by their main(); a test that needs the
// private desktop runs a part of its own program as a child process on that display
// (run_child), and the child's tests skip themselves unless OSBN_DESKTOP_CHILD is set.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace osbn::test {

inline bool in_desktop_child() { return qEnvironmentVariableIsSet("OSBN_DESKTOP_CHILD"); }

class TestDesktop {
public:
    // Screen size of the X server, for example "2560x1600x24".
    explicit TestDesktop(const QString& screen = "2560x1600x24") {
        xvfb_.setProgram("Xvfb");
        xvfb_.setArguments({"-displayfd", "1", "-screen", "0", screen, "-noreset", "-nolisten", "tcp"});
        xvfb_.start();
        if (!xvfb_.waitForStarted(5000)) return;
        QByteArray out;
        for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
            xvfb_.waitForReadyRead(100);
            out += xvfb_.readAllStandardOutput();
        }
        if (!out.contains('\n')) return;
        display_ = ":" + QString::fromLatin1(out.trimmed());
    }

    ~TestDesktop() {
        for (QProcess* p : {&trayer_, &openbox_, &dbus_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(1000);
                }
            }
        }
    }

    bool ok() const { return !display_.isEmpty(); }
    QString display() const { return display_; }

    // Runs a command on this display and waits for it.
    int run(const QString& program, const QStringList& args, int timeout_ms = 10000) {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(program, args);
        if (!p.waitForFinished(timeout_ms)) {
            p.kill();
            return -1;
        }
        return p.exitCode();
    }

    bool start_window_manager() {
        openbox_.setProcessEnvironment(env());
        openbox_.start("openbox", {"--sm-disable"});
        if (!openbox_.waitForStarted(5000)) return false;
        // Ready once the manager announces itself on the root window.
        for (int i = 0; i < 50; ++i) {
            QProcess xprop;
            xprop.setProcessEnvironment(env());
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished(2000);
            if (xprop.readAllStandardOutput().contains("window id")) return true;
            QThread::msleep(100);
        }
        return false;
    }

    // A tray host (system tray selection owner) at the top right of the screen.
    bool start_tray() {
        trayer_.setProcessEnvironment(env());
        trayer_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                 "--heighttype", "pixel", "--height", "32", "--SetDockType", "true"});
        if (!trayer_.waitForStarted(5000)) return false;
        for (int i = 0; i < 50; ++i) {
            if (run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}) == 0 && tray_owned()) return true;
            QThread::msleep(100);
        }
        return false;
    }

    bool start_system_bus() {
        config_dir_ = std::make_unique<QTemporaryDir>();
        const QString conf = config_dir_->filePath("system.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>system</type><listen>unix:dir=" +
                config_dir_->path().toUtf8() +
                "</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/><allow send_type=\"*\"/>"
                "<allow receive_type=\"*\"/><allow send_destination=\"*\"/><allow eavesdrop=\"true\"/></policy>"
                "</busconfig>\n");
        f.close();
        dbus_.start("dbus-daemon", {"--config-file=" + conf, "--print-address", "--nofork", "--nopidfile"});
        if (!dbus_.waitForStarted(5000)) return false;
        QByteArray out;
        for (int i = 0; i < 50 && !out.contains('\n'); ++i) {
            dbus_.waitForReadyRead(100);
            out += dbus_.readAllStandardOutput();
        }
        bus_address_ = QString::fromUtf8(out.trimmed());
        return !bus_address_.isEmpty();
    }
    QString bus_address() const { return bus_address_; }

    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", display_);
        e.insert("QT_QPA_PLATFORM", "xcb");
        if (!bus_address_.isEmpty()) e.insert("DBUS_SYSTEM_BUS_ADDRESS", bus_address_);
        return e;
    }

    // Runs the tests matching `filter` of this very program on this desktop; returns the exit
    // status and leaves their output in `output`.
    int run_child(const QString& filter, QString* output, int timeout_ms = 120000) {
        QProcess p;
        QProcessEnvironment e = env();
        e.insert("OSBN_DESKTOP_CHILD", "1");
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
        if (!p.waitForFinished(timeout_ms)) {
            p.kill();
            p.waitForFinished(1000);
        }
        if (output) *output = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    // Whether a client owns the screen's system tray selection.
    bool tray_owned() {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start("xdotool", {"search", "--classname", "trayer"});
        p.waitForFinished(3000);
        return !p.readAllStandardOutput().trimmed().isEmpty();
    }

    QProcess xvfb_, openbox_, dbus_, trayer_;
    QString display_, bus_address_;
    std::unique_ptr<QTemporaryDir> config_dir_;
};

}  // namespace osbn::test
