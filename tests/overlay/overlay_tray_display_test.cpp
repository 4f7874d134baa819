// The tray icon under a real tray host (trayer) on the test's X server: the icon embeds with its
// tooltip, a real click toggles the mode with the 0.5 s debounce, and the menu's entries act.
#include <gtest/gtest.h>

#include "desk_fixture.h"

#include "overlay/overlay_ui.h"
#include "platform/autostart.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>

using namespace osbn;

namespace {

bool wait_for(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (pred()) return true;
        QThread::msleep(10);
    }
    return pred();
}

class Tray : public ::testing::Test {
protected:
    QProcess trayer;
    std::unique_ptr<test::DeskRig> rig;
    std::unique_ptr<overlay::OverlayUI> ui;
    bool closed = false;

    void SetUp() override {
        if (!test::has_display()) GTEST_SKIP() << "needs the X server";
        qputenv("XDG_CONFIG_HOME", test::fresh_dir("config").toUtf8());
        trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                "--heighttype", "pixel", "--height", "32", "--SetDockType", "true"});
        ASSERT_TRUE(trayer.waitForStarted());
        ASSERT_TRUE(wait_for([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "no tray host";
        rig = std::make_unique<test::DeskRig>();
        ui = std::make_unique<overlay::OverlayUI>(*rig->desk);
        ui->force_close = [this] { closed = true; };
        rig->host->show();
        ui->_setup_tray();
    }
    void TearDown() override {
        ui.reset();
        rig.reset();
        if (trayer.state() != QProcess::NotRunning) {
            trayer.kill();
            trayer.waitForFinished();
        }
    }
    // Embedded in the tray host: the icon has left the origin where it starts.
    bool embedded() {
        return wait_for([&] { return ui->_tray->geometry().topLeft() != QPoint(0, 0) && !ui->_tray->geometry().isEmpty(); });
    }
    // A real left click on the embedded icon.
    void click_icon() {
        // Clicks closer together than the double-click interval arrive as a double click.
        QThread::msleep(QApplication::doubleClickInterval() + 100);
        const QRect g = ui->_tray->geometry();
        QProcess::execute("xdotool", {"mousemove", QString::number(g.center().x()), QString::number(g.center().y()), "click", "1"});
        QThread::msleep(150);
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// One test: a second tray host on the same X server would take the tray selection away.
TEST_F(Tray, IconMenuAndClicks) {
    ASSERT_TRUE(ui->_tray);
    EXPECT_TRUE(ui->_tray->isVisible());
    EXPECT_EQ(ui->_tray->toolTip(), "OSTREBANE");
    EXPECT_FALSE(ui->_tray->icon().isNull()) << "without the icon file the style's computer icon is used";
    ASSERT_TRUE(embedded()) << "embedded in the tray host";
    QStringList texts;
    int separators = 0;
    for (QAction* a : ui->_tray_menu->actions()) {
        if (a->isSeparator()) ++separators;
        else texts << a->text();
    }
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("\u27E1  Show / Hide Character"), QString::fromUtf8("\u2726  Settings"),
                                  "    Start at login", QString::fromUtf8("\u2716  Exit App")}));
    EXPECT_EQ(separators, 3);

    // Clicks.
    auto& d = *rig->desk;
    ASSERT_TRUE(d.click_through_mode);
    click_icon();
    ASSERT_TRUE(wait_for([&] { return !d.click_through_mode; }, 3000)) << "a single click reaches the mode switch";
    rig->fake.now += 0.3;
    click_icon();
    EXPECT_FALSE(d.click_through_mode) << "a second click 0.3 s later is ignored";
    rig->fake.now += 0.3;
    click_icon();
    EXPECT_TRUE(wait_for([&] { return d.click_through_mode; }, 3000)) << "0.6 s after the first it toggles again";
    // The menu's entry is bound only by the mode switch's own 0.2 s debounce.
    rig->fake.now += 0.25;
    ui->_tray_menu->actions().at(0)->trigger();
    EXPECT_FALSE(d.click_through_mode);

    // The start-with-the-session entry flips its own text; Exit reaches the application exit.
    QAction* startup = ui->_tray_menu->actions().at(4);
    ASSERT_EQ(startup->text(), "    Start at login");
    // It adds and removes the session's autostart entry, which starts this very program.
    const QString entry = QString::fromStdString(platform::autostart_entry_path());
    ASSERT_TRUE(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"));
    startup->trigger();
    EXPECT_EQ(startup->text(), QString::fromUtf8("\u2713  Start at login"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" --autostart"));
    file.close();
    startup->trigger();
    EXPECT_EQ(startup->text(), "    Start at login");
    EXPECT_FALSE(QFile::exists(entry));
    // Turned on elsewhere meanwhile: the entry reads the real state when chosen, so it removes it.
    ASSERT_TRUE(platform::write_autostart_entry("/opt/other/ostrebane"));
    startup->trigger();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(startup->text(), "    Start at login");
    ui->_tray_menu->actions().at(6)->trigger();
    EXPECT_TRUE(closed);
}

}  // namespace
