// The F10 poller sees a real key press on the X server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include "program/hotkeys.h"
#include "platform/keys.h"
#include "support/test_support.h"

using namespace osbn;

TEST(HotkeyDisplay, F10HeldOrTappedOnTheXServerTogglesOncePerPress) {
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is in scripts/packages.txt";
    HotkeyTimer hotkeys;
    int toggles = 0;
    QObject::connect(&hotkeys, &HotkeyTimer::f10_pressed, [&] { ++toggles; });
    hotkeys.start();
    test::pump_ms(100);
    EXPECT_EQ(toggles, 0);

    QProcess press;
    press.start("sh", {"-c", "xdotool keydown F10; sleep 0.1; xdotool keyup F10"});
    QElapsedTimer t;
    t.start();
    bool seen_down = false;
    while (press.state() != QProcess::NotRunning || t.elapsed() < 100) {
        seen_down = seen_down || platform::key_down(platform::Key::F10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        press.waitForFinished(1);
        if (t.elapsed() > 10000) break;
    }
    test::pump_ms(100);
    EXPECT_EQ(press.exitCode(), 0) << press.readAllStandardError().toStdString();
    EXPECT_TRUE(seen_down);
    EXPECT_EQ(toggles, 1) << "held for ~6 ticks, acted once";
    EXPECT_FALSE(platform::key_down(platform::Key::F10));

    // A tap shorter than the poll interval: xdotool's own key press, down and up about a
    // millisecond apart, between two polls. (One test for both: the keyboard is the X server's,
    // shared by every test process on it, so two tests pressing F10 at once would see each other.)
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "F10"}), 0);
        QElapsedTimer tap;
        tap.start();
        while (toggles < i + 1 && tap.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        test::pump_ms(100);
        EXPECT_EQ(toggles, i + 1) << "tap " << i;
    }
    EXPECT_FALSE(platform::key_down(platform::Key::F10));
}
