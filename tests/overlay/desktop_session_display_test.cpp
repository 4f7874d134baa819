// The overlay on a real X desktop of its own: stacking, input shapes, the root colour, the screen
// saver, click-through with a window manager, dragging with the mouse and suspend over D-Bus.
#include <gtest/gtest.h>

#include "base/json_io.h"
#include "overlay/overlay_desk.h"
#include "platform/desktop_background.h"
#include "platform/desktop_x11.h"
#include "platform/display_power.h"
#include "platform/foreground.h"
#include "platform/input_shape.h"
#include "platform/sleep_events.h"
#include "platform/stacking.h"
#include "support/test_support.h"
#include "test_desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

using namespace osbn;
using namespace osbn::overlay;
using osbn::test::TestDesktop;

namespace {

void wait_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void sync_x() {
    if (Display* d = platform::desktop_display()) XSync(d, False);
    QCoreApplication::processEvents();
}

int xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(5000);
    return p.exitCode();
}

// Position of `w` among the root window's children, bottom first (-1 when not a child).
int stack_index(unsigned long w) {
    Display* d = platform::desktop_display();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
    int found = -1;
    for (unsigned int i = 0; i < n; ++i) {
        if (children[i] == w) found = int(i);
    }
    if (children) XFree(children);
    return found;
}

QColor root_pixel(int x, int y) {
    Display* d = platform::desktop_display();
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return {};
    const unsigned long p = XGetPixel(img, 0, 0);
    auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return int((p >> shift) & mask);
    };
    QColor c(channel(img->red_mask), channel(img->green_mask), channel(img->blue_mask));
    XDestroyImage(img);
    return c;
}

#define CHILD_ONLY()                                                      \
    if (!osbn::test::in_desktop_child()) GTEST_SKIP() << "runs on a private desktop"

// The overlay window as the program builds it, on a plain widget, canvas 600 x 1000.
struct Overlay {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    OverlayDesk* desk;
    explicit Overlay(QPoint at) {
        host->resize(600, 1032);
        host->move(at);
        desk = new OverlayDesk(host.get());
        desk->win_width = 600;
        desk->win_height = 1000;
        desk->positions_path = (osbn::test::fresh_dir("session") + "/json/positions.json").toStdString();
        desk->create_chrome("dunmarch");
        desk->_boot_fadein_done = true;
        desk->update_window_flags();
        host->setWindowOpacity(1.0);
        host->move(at);
        wait_ms(200);
        sync_x();
    }
};

}  // namespace

// ---- parts run on the private desktop ----

TEST(Child, StackingWithoutManager) {
    CHILD_ONLY();
    const auto flags = Qt::FramelessWindowHint | Qt::Tool | Qt::X11BypassWindowManagerHint;
    QWidget a(nullptr, flags), b(nullptr, flags);
    a.setGeometry(0, 0, 200, 200);
    b.setGeometry(100, 100, 200, 200);
    a.show();
    b.show();
    wait_ms(100);
    sync_x();
    const unsigned long wa = a.winId(), wb = b.winId();
    ASSERT_LT(stack_index(wa), stack_index(wb));
    ASSERT_TRUE(platform::raise_topmost(wa));
    sync_x();
    EXPECT_GT(stack_index(wa), stack_index(wb));
    ASSERT_TRUE(platform::lower_to_bottom(wa));
    sync_x();
    EXPECT_LT(stack_index(wa), stack_index(wb));
    EXPECT_FALSE(platform::raise_topmost(0));
}

TEST(Child, InputShapeAndRootColour) {
    CHILD_ONLY();
    QWidget w(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    w.setGeometry(0, 0, 300, 300);
    w.show();
    wait_ms(100);
    sync_x();
    const QRegion want = QRegion(10, 10, 50, 50) + QRegion(100, 0, 20, 300);
    ASSERT_TRUE(platform::set_input_region(w.winId(), want));
    EXPECT_EQ(platform::input_region(w.winId()).value_or(QRegion()), want);
    ASSERT_TRUE(platform::set_input_region(w.winId(), QRegion()));
    EXPECT_TRUE(platform::input_region(w.winId()).value_or(QRegion(1, 1, 1, 1)).isEmpty());

    std::string error;
    auto& bg = platform::root_window_background();
    ASSERT_TRUE(bg.set_color(30, 60, 90, &error)) << error;
    EXPECT_EQ(root_pixel(2000, 1500), QColor(30, 60, 90));
    ASSERT_TRUE(bg.set_color(255, 0, 0, &error)) << error;
    EXPECT_EQ(root_pixel(2001, 1501), QColor(255, 0, 0));
    ASSERT_TRUE(bg.restore(&error)) << error;
    EXPECT_NE(root_pixel(2000, 1500), QColor(255, 0, 0));
}

TEST(Child, ScreenSaverState) {
    CHILD_ONLY();
    EXPECT_EQ(platform::screensaver_running(), false);
    QProcess::execute("xset", {"s", "activate"});
    wait_ms(200);
    EXPECT_EQ(platform::screensaver_running(), true);
    OverlayDesk desk(nullptr);
    desk._query_initial_display_state();
    EXPECT_TRUE(desk._display_is_off);
    QProcess::execute("xset", {"s", "reset"});
    wait_ms(200);
    EXPECT_EQ(platform::screensaver_running(), false);
    EXPECT_EQ(platform::dpms_monitor_power(), std::nullopt);  // Xvfb has no DPMS
}

TEST(Child, ClickThroughAndMoveModeWithManager) {
    CHILD_ONLY();
    // An ordinary application window beneath the overlay that records its clicks.
    struct Victim : QWidget {
        std::vector<QPoint> presses;
        void mousePressEvent(QMouseEvent* e) override { presses.push_back(e->globalPosition().toPoint()); }
    } victim;
    victim.setWindowTitle("victim");
    victim.setGeometry(100, 100, 900, 1200);
    victim.show();
    wait_ms(500);

    Overlay o(QPoint(150, 200));
    int closes = 0;
    o.desk->hooks.force_close = [&] { ++closes; };
    victim.raise();
    victim.activateWindow();
    wait_ms(300);
    o.desk->_force_topmost();  // the top-most timer does this once a second
    wait_ms(200);

    // Click-through: the click on the character reaches the window below.
    xdotool({"mousemove", "500", "600"});
    xdotool({"click", "1"});
    wait_ms(300);
    ASSERT_EQ(victim.presses.size(), 1u);
    EXPECT_EQ(victim.presses[0], QPoint(500, 600));

    // Move mode: the box takes the click; the EXIT button acts for its press and release.
    o.desk->toggle_mode();
    wait_ms(300);
    sync_x();
    xdotool({"mousemove", "500", "600"});
    xdotool({"click", "1"});
    wait_ms(300);
    EXPECT_EQ(victim.presses.size(), 1u);
    const QRect exit_btn(o.host->mapToGlobal(o.desk->btn_close->geometry().topLeft()), o.desk->btn_close->size());
    xdotool({"mousemove", QString::number(exit_btn.center().x()), QString::number(exit_btn.center().y())});
    xdotool({"click", "1"});
    wait_ms(300);
    EXPECT_EQ(closes, 1);
    // Beside the tabs, outside the mask: the click passes to the window below.
    const QPoint beside = o.host->mapToGlobal(QPoint(500, 10));
    xdotool({"mousemove", QString::number(beside.x()), QString::number(beside.y())});
    xdotool({"click", "1"});
    wait_ms(300);
    EXPECT_EQ(victim.presses.size(), 2u);
}

TEST(Child, DragMovesAndSavesThePosition) {
    CHILD_ONLY();
    Overlay o(QPoint(400, 100));
    o.desk->toggle_mode();
    wait_ms(300);
    sync_x();
    const QPoint start = o.host->pos();
    xdotool({"mousemove", "700", "700"});
    xdotool({"mousedown", "1"});
    QThread::msleep(100);
    QCoreApplication::processEvents();
    for (int i = 1; i <= 10; ++i) {
        xdotool({"mousemove", QString::number(700 + 20 * i), QString::number(700 + 10 * i)});
        QThread::msleep(30);
        QCoreApplication::processEvents();
    }
    QThread::msleep(200);  // rest before the release: no coast
    QCoreApplication::processEvents();
    xdotool({"mouseup", "1"});
    wait_ms(500);
    EXPECT_EQ(o.host->pos(), start + QPoint(200, 100));
    const json saved = read_json_file(o.desk->positions_path);
    EXPECT_EQ(saved["main_window"]["x"].get<int>(), o.host->pos().x());
    EXPECT_EQ(saved["main_window"]["y"].get<int>(), o.host->pos().y());
}

TEST(Child, FlickCoasts) {
    CHILD_ONLY();
    Overlay o(QPoint(400, 100));
    o.desk->toggle_mode();
    wait_ms(300);
    InputProxy* proxy = o.desk->_input_proxy;
    ASSERT_TRUE(proxy);
    // Synthesised events with a clock the test drives: 10 px per 10 ms is 1000 px/s.
    double now = 50.0;
    o.desk->services().clock = [&] { return now; };
    o.desk->services().primary_button_down = [] { return std::optional<bool>(true); };
    const QPoint g0 = o.host->mapToGlobal(QPoint(300, 500));
    auto send = [&](QEvent::Type type, QPoint g, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(proxy->mapFromGlobal(g)), QPointF(g),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(proxy, &e);
    };
    send(QEvent::MouseButtonPress, g0, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i) {
        now += 0.01;
        send(QEvent::MouseMove, g0 + QPoint(10 * i, 0), Qt::LeftButton);
    }
    const QPoint at_release = o.host->pos();
    EXPECT_EQ(at_release.x(), 450);
    now += 0.01;
    send(QEvent::MouseButtonRelease, g0 + QPoint(50, 0), Qt::NoButton);
    EXPECT_TRUE(o.desk->_coasting);
    wait_ms(600);
    EXPECT_FALSE(o.desk->_coasting);
    // 1000 px/s -> coast from 400 px/s: 4 + 3 + 2 + 1 + 1 ... whole-pixel steps.
    EXPECT_GT(o.host->pos().x(), at_release.x() + 5);
    EXPECT_EQ(o.host->pos().y(), at_release.y());
    const json saved = read_json_file(o.desk->positions_path);
    EXPECT_EQ(saved["main_window"]["x"].get<int>(), o.host->pos().x());
}

TEST(Child, SuspendAndResumeOverTheSystemBus) {
    CHILD_ONLY();
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    ASSERT_FALSE(address.isEmpty());
    // A stand-in for systemd-logind that owns its name on the private bus.
    QDBusConnection logind = QDBusConnection::connectToBus(address, "fake-logind");
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));

    OverlayDesk desk(nullptr);
    std::vector<std::string> audio;
    desk.hooks.stop_all_audio = [&] { audio.push_back("stop_all"); };
    desk.hooks.reload_worker = [&](const std::string& r) { audio.push_back("reload " + r); };
    platform::SleepNotifier notifier;
    QObject::connect(&notifier, &platform::SleepNotifier::suspending, &desk, &OverlayDesk::on_suspend);
    QObject::connect(&notifier, &platform::SleepNotifier::resumed, &desk, &OverlayDesk::on_resume);
    ASSERT_TRUE(notifier.start());
    auto announce = [&](bool sleeping) {
        QDBusMessage m = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                    "PrepareForSleep");
        m << sleeping;
        ASSERT_TRUE(logind.send(m));
    };
    announce(true);
    for (int i = 0; i < 50 && audio.empty(); ++i) wait_ms(20);
    EXPECT_EQ(audio, std::vector<std::string>{"stop_all"});
    desk._display_is_off = true;
    announce(false);
    for (int i = 0; i < 50 && audio.size() < 2; ++i) wait_ms(20);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop_all", "reload resume-from-sleep"}));
    EXPECT_FALSE(desk._display_is_off);
}

TEST(Child, EfficientModeSeesAFullScreenWindowOnItsMonitor) {
    CHILD_ONLY();
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    Overlay o(QPoint(100, 100));
    const unsigned long own = o.desk->_window_id();
    EfficientModeWatcher watcher([own] { return std::optional<unsigned long>(own); }, [] { return true; });
    // An application window full screen on the other monitor never pauses the overlay...
    QWidget other;
    other.setWindowTitle("other monitor");
    other.setGeometry(2700, 100, 400, 300);
    other.show();
    wait_ms(300);
    other.showFullScreen();
    other.activateWindow();
    wait_ms(700);
    sync_x();
    ASSERT_EQ(platform::foreground_window(), static_cast<unsigned long>(other.winId()));
    EXPECT_EQ(platform::window_frame_rect(other.winId()), QRect(2560, 0, 2560, 1600));
    EXPECT_FALSE(watcher._compute_should_pause());
    // ...one on the overlay's own monitor does, and so does a maximized one.
    QWidget cover;
    cover.setWindowTitle("cover");
    cover.setGeometry(300, 300, 400, 300);
    cover.show();
    wait_ms(300);
    cover.showFullScreen();
    cover.activateWindow();
    wait_ms(700);
    sync_x();
    ASSERT_EQ(platform::foreground_window(), static_cast<unsigned long>(cover.winId()));
    EXPECT_TRUE(watcher._compute_should_pause());
    cover.showNormal();
    wait_ms(500);
    cover.showMaximized();
    cover.activateWindow();
    wait_ms(700);
    EXPECT_TRUE(watcher._compute_should_pause());
    cover.showNormal();
    cover.setGeometry(300, 300, 400, 300);
    wait_ms(700);
    EXPECT_FALSE(watcher._compute_should_pause());
}

// ---- the harness side ----

namespace {

void run_on_desktop(TestDesktop& desktop, const QString& filter) {
    ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";
    QString output;
    const int status = desktop.run_child(filter, &output);
    EXPECT_EQ(status, 0) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

}  // namespace

TEST(Desktop, StackingShapesRootColourAndScreenSaver) {
    if (test::in_desktop_child()) GTEST_SKIP();
    TestDesktop desktop;
    run_on_desktop(desktop, "Child.StackingWithoutManager:Child.InputShapeAndRootColour:Child.ScreenSaverState");
}

TEST(Desktop, ClickThroughWithAWindowManager) {
    if (test::in_desktop_child()) GTEST_SKIP();
    TestDesktop desktop;
    ASSERT_TRUE(desktop.ok());
    ASSERT_TRUE(desktop.start_window_manager());
    run_on_desktop(desktop, "Child.ClickThroughAndMoveModeWithManager");
}

TEST(Desktop, DraggingAndCoasting) {
    if (test::in_desktop_child()) GTEST_SKIP();
    TestDesktop desktop;
    run_on_desktop(desktop, "Child.DragMovesAndSavesThePosition:Child.FlickCoasts");
}

TEST(Desktop, SleepBroadcasts) {
    if (test::in_desktop_child()) GTEST_SKIP();
    TestDesktop desktop;
    ASSERT_TRUE(desktop.ok());
    ASSERT_TRUE(desktop.start_system_bus());
    run_on_desktop(desktop, "Child.SuspendAndResumeOverTheSystemBus");
}

TEST(Desktop, EfficientModeOnTwoMonitors) {
    if (test::in_desktop_child()) GTEST_SKIP();
    TestDesktop desktop("5120x1600x24");
    ASSERT_TRUE(desktop.ok());
    ASSERT_TRUE(desktop.start_window_manager());
    ASSERT_EQ(desktop.run("xrandr", {"--setmonitor", "LEFT", "2560/677x1600/423+0+0", "screen"}), 0);
    ASSERT_EQ(desktop.run("xrandr", {"--setmonitor", "RIGHT", "2560/677x1600/423+2560+0", "none"}), 0);
    run_on_desktop(desktop, "Child.EfficientModeSeesAFullScreenWindowOnItsMonitor");
}
