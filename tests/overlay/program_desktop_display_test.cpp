// The real program (built executable, demo packs, a fresh user-data folder) on a private desktop
// of its own (Xvfb, openbox, trayer), driven with xdotool as a user drives it. What the test sees
// comes from the X server (window tree, input shapes, screen pixels), the files the program writes
// and its log lines.
#include <gtest/gtest.h>

#include "base/json_io.h"
#include "support/test_support.h"
#include "test_desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegion>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using osbn::test::TestDesktop;

namespace {

bool wait_for(const std::function<bool()>& pred, int ms = 15000) { return osbn::test::poll_until(pred, ms, 50); }

// ---- the X server as the test sees it (its own connection) ----

struct Win {
    unsigned long id = 0;
    QRect rect;  // in root coordinates
    bool viewable = false;
    bool override_redirect = false;
    std::string type;  // _NET_WM_WINDOW_TYPE without its prefix, e.g. "TOOLTIP"
};

class XView {
public:
    explicit XView(const QString& display) : d_(XOpenDisplay(display.toLocal8Bit().constData())) {
        if (d_) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XView() {
        if (d_) XCloseDisplay(d_);
    }
    Display* display() const { return d_; }

    // Every window (at any depth) that carries the process id `pid`.
    std::vector<Win> windows_of(qint64 pid) {
        std::vector<Win> out;
        collect(DefaultRootWindow(d_), pid, out);
        return out;
    }

    // The overlay: the program's largest viewable window that the window manager does not frame
    // (the context popup and the cards are smaller).
    std::optional<Win> overlay(qint64 pid) {
        std::optional<Win> best;
        for (const Win& w : windows_of(pid)) {
            if (!w.viewable || !w.override_redirect || w.type.find("MENU") != std::string::npos || w.type == "TOOLTIP")
                continue;
            if (!best || w.rect.width() * w.rect.height() > best->rect.width() * best->rect.height()) best = w;
        }
        return best;
    }

    // The viewable windows of `pid` of one size.
    std::vector<Win> windows_sized(qint64 pid, QSize size) {
        std::vector<Win> out;
        for (const Win& w : windows_of(pid)) {
            if (w.viewable && w.rect.size() == size) out.push_back(w);
        }
        return out;
    }

    QRegion input_region(unsigned long w) {
        int count = 0, ordering = 0;
        XRectangle* r = XShapeGetRectangles(d_, w, ShapeInput, &count, &ordering);
        QRegion out;
        for (int i = 0; i < count; ++i) out += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
        if (r) XFree(r);
        return out;
    }

    // What the screen shows in `rect` (root coordinates).
    QImage grab(const QRect& rect) {
        XImage* img = XGetImage(d_, DefaultRootWindow(d_), rect.x(), rect.y(), rect.width(), rect.height(), AllPlanes,
                                ZPixmap);
        if (!img) return {};
        QImage out(rect.size(), QImage::Format_RGB32);
        for (int y = 0; y < rect.height(); ++y) {
            for (int x = 0; x < rect.width(); ++x) out.setPixel(x, y, 0xff000000u | (XGetPixel(img, x, y) & 0xffffffu));
        }
        XDestroyImage(img);
        return out;
    }

    QPoint pointer() {
        Window r = 0, c = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(d_, DefaultRootWindow(d_), &r, &c, &rx, &ry, &wx, &wy, &mask);
        return {rx, ry};
    }

private:
    void collect(Window w, qint64 pid, std::vector<Win>& out) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d_, w, &root, &parent, &children, &n)) return;
        for (unsigned int i = 0; i < n; ++i) {
            const Window c = children[i];
            if (cardinal(c, "_NET_WM_PID") == pid) {
                XWindowAttributes a;
                if (XGetWindowAttributes(d_, c, &a)) {
                    Window child = 0;
                    int x = 0, y = 0;
                    XTranslateCoordinates(d_, c, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
                    Win win;
                    win.id = c;
                    win.rect = QRect(x, y, a.width, a.height);
                    win.viewable = a.map_state == IsViewable;
                    win.override_redirect = a.override_redirect;
                    win.type = window_type(c);
                    out.push_back(win);
                }
            }
            collect(c, pid, out);
        }
        if (children) XFree(children);
    }

    long cardinal(Window w, const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1 && format == 32) {
            value = long(*reinterpret_cast<unsigned long*>(data));
        }
        if (data) XFree(data);
        return value;
    }

    std::string window_type(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(d_, w, XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False), 0, 1, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data && count >= 1) {
            char* name = XGetAtomName(d_, *reinterpret_cast<Atom*>(data));
            if (name) {
                out = name;
                XFree(name);
            }
            const std::string prefix = "_NET_WM_WINDOW_TYPE_";
            if (out.rfind(prefix, 0) == 0) out = out.substr(prefix.size());
            if (out == "NORMAL") out.clear();
        }
        if (data) XFree(data);
        return out;
    }

    Display* d_;
};

// A plain application window under the overlay that records the clicks it receives.
class ClickCatcher {
public:
    ClickCatcher(Display* d, const QRect& rect) : d_(d) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0x304050;
        a.event_mask = ButtonPressMask;
        w_ = XCreateWindow(d, DefaultRootWindow(d), rect.x(), rect.y(), rect.width(), rect.height(), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        XMapWindow(d, w_);
        XLowerWindow(d, w_);
        XSync(d, False);
    }
    ~ClickCatcher() {
        XDestroyWindow(d_, w_);
        XSync(d_, False);
    }
    // Root positions of the presses received so far.
    std::vector<QPoint> presses() {
        while (XPending(d_)) {
            XEvent e;
            XNextEvent(d_, &e);
            if (e.type == ButtonPress && e.xbutton.window == w_) pressed_.emplace_back(e.xbutton.x_root, e.xbutton.y_root);
        }
        return pressed_;
    }

private:
    Display* d_;
    Window w_ = 0;
    std::vector<QPoint> pressed_;
};

// ---- the program ----

QString program_path() { return osbn::test::binary_dir() + "/bin/ostrebane"; }

class Program {
public:
    Program(const TestDesktop& desktop, const QString& root) : root_(root) {
        env_ = desktop.env();
        env_.insert("APPDATA", root + "/appdata");
        env_.insert("XDG_RUNTIME_DIR", root + "/run");
        env_.insert("XDG_CONFIG_HOME", root + "/config");
        env_.insert("XDG_CACHE_HOME", root + "/cache");
        env_.insert("SDL_AUDIODRIVER", "dummy");
        env_.remove("OSBN_DEV_ASSETS");
        QDir().mkpath(root + "/run");
        QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Program() { stop(); }

    void set_env(const QString& name, const QString& value) { env_.insert(name, value); }
    void unset_env(const QString& name) { env_.remove(name); }
    // Writes a JSON file into the user-data folder before a start.
    void write_user_file(const QString& rel, const osbn::json& doc) const {
        const QString path = user_file(rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(osbn::write_json_atomic(path.toStdString(), doc, 2));
    }
    // CPU time the process has used so far, in clock ticks (user and system, all threads).
    long long cpu_ticks() const {
        QFile f(QString("/proc/%1/stat").arg(p_.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QString stat = QString::fromLatin1(f.readAll());
        // Fields after the command name, which ends at the last ')': state is field 3, utime 14, stime 15.
        const QStringList rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (rest.size() < 13) return -1;
        return rest[11].toLongLong() + rest[12].toLongLong();
    }

    void start() {
        ++runs_;
        log_path_ = root_ + QString("/run-%1.log").arg(runs_);
        p_.setProcessEnvironment(env_);
        p_.setStandardOutputFile(log_path_);
        p_.setStandardErrorFile(log_path_ + ".err");
        p_.start(program_path(), {});
    }
    bool started() { return p_.waitForStarted(10000); }
    qint64 pid() const { return p_.processId(); }

    QString log() const {
        QFile f(log_path_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int count(const QString& line) const { return log().count(line); }
    QString errors() const {
        QFile f(log_path_ + ".err");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool wait_log(const QString& line, int times = 1, int ms = 30000) {
        return wait_for([&] { return count(line) >= times || !running(); }, ms) && count(line) >= times;
    }
    bool running() { return p_.state() == QProcess::Running && !p_.waitForFinished(0); }
    // Exit status once it has ended by itself, nullopt when it is still running after `ms`.
    std::optional<int> wait_exit(int ms) {
        if (!p_.waitForFinished(ms)) return std::nullopt;
        return p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1;
    }
    void stop() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.terminate();
        if (!p_.waitForFinished(5000)) {
            p_.kill();
            p_.waitForFinished(3000);
        }
    }
    QString user_file(const QString& rel) const { return root_ + "/appdata/Ostrebane/" + rel; }
    QString config_home() const { return root_ + "/config"; }

private:
    QString root_, log_path_;
    QProcessEnvironment env_;
    QProcess p_;
    int runs_ = 0;
};

}  // namespace

namespace {

int xdo(TestDesktop& desktop, const QStringList& args) { return desktop.run("xdotool", args); }

void move_to(TestDesktop& desktop, QPoint p) {
    xdo(desktop, {"mousemove", QString::number(p.x()), QString::number(p.y())});
}

void click_at(TestDesktop& desktop, QPoint p, int button = 1) {
    move_to(desktop, p);
    QThread::msleep(60);
    xdo(desktop, {"click", QString::number(button)});
}

// Share of the pixels of `img` that look like chrome: bright or coloured, unlike the black that
// the overlay's transparent parts show without a compositor.
double lit_share(const QImage& img, int above = 40) {
    if (img.isNull() || img.width() * img.height() == 0) return 0.0;
    int lit = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) > above) ++lit;
        }
    }
    return double(lit) / (img.width() * img.height());
}

// Mean saturation (0..255) of the lit pixels: a tab icon in colour or in grey.
double colourfulness(const QImage& img) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) <= 40) continue;
            sum += c.hsvSaturation();
            ++n;
        }
    }
    return n ? sum / n : 0.0;
}

// Parts of the overlay's rectangle where only chrome is drawn, never the character: the tab strip
// and the stats panel (upper left), the action buttons (lower left).
QRect upper_left(const QRect& o) { return QRect(o.x() + 4, o.y() + 4, o.width() * 2 / 5, o.height() * 3 / 10); }
QRect lower_left(const QRect& o) {
    return QRect(o.x() + 4, o.y() + o.height() * 4 / 5, o.width() / 4, o.height() / 5 - 4);
}

class ProgramOnDesktop : public ::testing::Test {
protected:
    std::unique_ptr<TestDesktop> desktop;
    std::unique_ptr<XView> x;
    std::unique_ptr<Program> program;

    void SetUp() override {
        if (!QFile::exists(program_path())) GTEST_SKIP() << "the program is not built";
        desktop = std::make_unique<TestDesktop>();
        ASSERT_TRUE(desktop->ok()) << "Xvfb did not start";
        ASSERT_TRUE(desktop->start_window_manager());
        x = std::make_unique<XView>(desktop->display());
        ASSERT_TRUE(x->display());
        program = std::make_unique<Program>(*desktop, osbn::test::fresh_dir("program_desktop"));
    }
    void TearDown() override {
        program.reset();
        x.reset();
        desktop.reset();
    }

    // Starts the program and waits until the boot has ended in click-through mode.
    void start_and_settle() {
        program->start();
        ASSERT_TRUE(program->started());
        ASSERT_TRUE(program->wait_log("[Overlay] Startup: click-through (not F10) mode", 1, 60000)) << program->log().toStdString();
        ASSERT_TRUE(wait_for([&] { return overlay().has_value(); })) << "the overlay window is on screen";
    }
    std::optional<Win> overlay() { return x->overlay(program->pid()); }
    QRect overlay_rect() { return overlay().value_or(Win{}).rect; }
    QRegion input() { return x->input_region(overlay().value_or(Win{}).id); }
    bool in_move_mode() { return !input().isEmpty(); }

    // A real F10 press; waits until the mode has changed.
    void press_f10(bool expect_move_mode) {
        ASSERT_EQ(xdo(*desktop, {"key", "F10"}), 0);
        ASSERT_TRUE(wait_for([&] { return in_move_mode() == expect_move_mode; }, 30000))
            << "F10 toward " << (expect_move_mode ? "move" : "click-through") << " mode";
    }

    // The box in move mode: the largest rectangle the overlay takes input in (root coordinates).
    QRect box() {
        const QRect o = overlay_rect();
        QRect best;
        for (const QRect& r : input()) {
            if (r.width() * r.height() > best.width() * best.height()) best = r;
        }
        return best.translated(o.topLeft());
    }
    // The three tab buttons, left to right (root coordinates): input rectangles above the box.
    std::vector<QRect> tabs() {
        const QRect o = overlay_rect();
        const QRect b = box();
        std::vector<QRect> out;
        for (const QRect& r : input()) {
            const QRect g = r.translated(o.topLeft());
            if (g.bottom() < b.top() + 2) out.push_back(g);
        }
        std::sort(out.begin(), out.end(), [](const QRect& a, const QRect& c) { return a.x() < c.x(); });
        return out;
    }
};

}  // namespace

// Starts click-through: a click on the character reaches the window below and the chrome is
// hidden. F10 (a real key press) shows the chrome of the hero tab and the box takes the clicks;
// a click on a tab restyles the tabs; F10 again hides the chrome.
TEST_F(ProgramOnDesktop, ClickThroughF10ChromeAndTabs) {
    ClickCatcher catcher(x->display(), QRect(0, 0, 2560, 1600));
    ASSERT_NO_FATAL_FAILURE(start_and_settle());
    // This desktop has no tray host: the log says so rather than claiming an icon.
    EXPECT_EQ(program->count("[Tray] System tray icon active"), 0);
    EXPECT_EQ(program->count("[Tray] No system tray on this desktop — the tray icon is not shown"), 1);
    const QRect o = overlay_rect();
    ASSERT_GE(o.width(), 200);
    EXPECT_TRUE(input().isEmpty()) << "click-through: the overlay takes no input";

    // A click on the character passes through to the window below.
    const QPoint on_character = o.center();
    click_at(*desktop, on_character);
    ASSERT_TRUE(wait_for([&] { return catcher.presses().size() == 1; }, 30000));
    EXPECT_EQ(catcher.presses()[0], on_character);
    EXPECT_LT(lit_share(x->grab(upper_left(o))), 0.01) << "no tabs, stats panel or logo";
    EXPECT_LT(lit_share(x->grab(lower_left(o))), 0.01) << "no action buttons";

    // F10: move mode with the hero tab's chrome.
    ASSERT_NO_FATAL_FAILURE(press_f10(true));
    EXPECT_EQ(program->count("[Overlay] Wallpaper mode: restored to top."), 1);
    const QRect b = box();
    EXPECT_EQ(b.width(), o.width()) << "the box spans the overlay";
    ASSERT_TRUE(wait_for([&] { return lit_share(x->grab(upper_left(o))) > 0.05; }, 30000))
        << "tabs, stats panel and logo are drawn";
    ASSERT_TRUE(wait_for([&] { return lit_share(x->grab(lower_left(o))) > 0.05; }, 30000)) << "action buttons are drawn";
    osbn::test::save_artifact(x->grab(o.adjusted(-10, -10, 10, 10)), "program_move_mode.png");

    // The box now takes the click; the desktop beside it still gets its own.
    click_at(*desktop, on_character);
    const QPoint beside(o.right() + 200, o.center().y());
    click_at(*desktop, beside);
    ASSERT_TRUE(wait_for([&] { return catcher.presses().size() == 2; }, 30000));
    EXPECT_EQ(catcher.presses()[1], beside) << "the click on the box went to the overlay";

    // Tabs: hero active (in colour), the others grey; a click on ORIGINS turns that around and
    // widens the window for the lore panel; the hero tab brings both back.
    std::vector<QRect> strip = tabs();
    ASSERT_EQ(strip.size(), 1u) << "one band of three tab buttons above the box";
    const QRect s = strip[0];
    auto tab = [&](int i) {
        const QRect cur = tabs().empty() ? s : tabs()[0];
        const int w = cur.width() / 3;
        return QRect(cur.x() + i * w, cur.y() + 3, w, cur.height() - 3);
    };
    ASSERT_TRUE(wait_for([&] { return colourfulness(x->grab(tab(0))) > 120; }, 30000));
    EXPECT_LT(colourfulness(x->grab(tab(1))), 30);
    EXPECT_LT(colourfulness(x->grab(tab(2))), 30);
    click_at(*desktop, tab(1).center());
    ASSERT_TRUE(wait_for([&] { return overlay_rect().width() >= 640 && overlay_rect().height() >= 920; }, 30000))
        << "the ORIGINS tab needs at least 640 x 920";
    ASSERT_TRUE(wait_for([&] { return colourfulness(x->grab(tab(1))) > 120; }, 30000)) << "ORIGINS in colour";
    EXPECT_LT(colourfulness(x->grab(tab(0))), 30) << "hero grey";
    EXPECT_LT(colourfulness(x->grab(tab(2))), 30);
    osbn::test::save_artifact(x->grab(overlay_rect().adjusted(-10, -10, 10, 10)), "program_origins_tab.png");
    click_at(*desktop, tab(0).center());
    ASSERT_TRUE(wait_for([&] { return overlay_rect().size() == o.size(); }, 30000)) << "back to the character's size";
    ASSERT_TRUE(wait_for([&] { return colourfulness(x->grab(tab(0))) > 120; }, 30000));
    EXPECT_LT(colourfulness(x->grab(tab(1))), 30);

    // F10 again: click-through, the chrome is gone and clicks pass again.
    ASSERT_NO_FATAL_FAILURE(press_f10(false));
    const QRect o2 = overlay_rect();
    ASSERT_TRUE(wait_for([&] { return lit_share(x->grab(upper_left(o2))) < 0.01; }, 30000));
    EXPECT_LT(lit_share(x->grab(lower_left(o2))), 0.01);
    click_at(*desktop, o2.center());
    ASSERT_TRUE(wait_for([&] { return catcher.presses().size() == 3; }, 30000));
    // Every return to click-through mode brings the quick-reference card, 20 px from the
    // bottom-right corner of the work area.
    ASSERT_TRUE(wait_for([&] {
        for (const Win& w : x->windows_of(program->pid()))
            if (w.viewable && w.rect.width() == 320 && w.rect.x() == 2559 - 320 - 20) return true;
        return false;
    }, 30000)) << "the quick-reference card";
    EXPECT_TRUE(program->running());
}

// In move mode a drag with the mouse moves the window and a flick makes it coast on; the resting
// place is saved and the next start puts the window there. The context menu opens above the
// overlay at a right click and its EXIT APP ends the program with status 0.
TEST_F(ProgramOnDesktop, DragCoastPositionAndContextMenu) {
    ASSERT_NO_FATAL_FAILURE(start_and_settle());
    ASSERT_NO_FATAL_FAILURE(press_f10(true));
    const QRect o = overlay_rect();
    const QPoint grip = box().center();

    // Slow drag, then a quick flick to the right before the release.
    move_to(*desktop, grip);
    QThread::msleep(100);
    xdo(*desktop, {"mousedown", "1"});
    QThread::msleep(100);
    QPoint cursor = grip;
    for (int i = 0; i < 10; ++i) {
        cursor += QPoint(20, 10);
        move_to(*desktop, cursor);
        QThread::msleep(30);
    }
    // The flick, on in the same direction: eight quick moves 10 ms apart and the release, timed by
    // xdotool itself so that a busy machine cannot slow the hand down (the window goes by the
    // events' own times; a busy frame may still merge the moves into one).
    QStringList flick;
    for (int i = 0; i < 8; ++i) {
        cursor += QPoint(40, 0);
        flick << "mousemove" << QString::number(cursor.x()) << QString::number(cursor.y()) << "sleep" << "0.01";
    }
    flick << "mouseup" << "1";
    xdo(*desktop, flick);
    const QPoint followed = o.topLeft() + (cursor - grip);  // where a drag without coasting ends
    // Resting place: the window stops moving.
    QPoint last = overlay_rect().topLeft();
    QElapsedTimer still;
    still.start();
    QElapsedTimer total;
    total.start();
    while (still.elapsed() < 800 && total.elapsed() < 15000) {
        QThread::msleep(50);
        const QPoint now = overlay_rect().topLeft();
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    const QPoint rest = overlay_rect().topLeft();
    EXPECT_NEAR(rest.y(), followed.y(), 3) << "the drag moved the window with the cursor (the flick was level)";
    EXPECT_GT(rest.x(), followed.x() + 5) << "the flick coasted on past the cursor\n" << program->errors().toStdString();
    EXPECT_LT(rest.x(), followed.x() + 400);

    // The resting place is saved.
    const QString positions = program->user_file("json/positions.json");
    ASSERT_TRUE(wait_for([&] {
        try {
            const osbn::json j = osbn::read_json_file(positions.toStdString());
            return j["main_window"]["x"].get<int>() == rest.x() && j["main_window"]["y"].get<int>() == rest.y();
        } catch (...) {
            return false;
        }
    }, 5000)) << "positions.json holds the resting place";

    // Right click on the box: the popup shows above the overlay.
    const QPoint at = box().center() + QPoint(0, 150);
    click_at(*desktop, at, 3);
    std::vector<Win> popups;
    ASSERT_TRUE(wait_for([&] {
        popups = x->windows_sized(program->pid(), QSize(156, 174));
        return popups.size() == 1;
    }, 5000)) << "the context popup";
    const QRect popup = popups[0].rect;
    EXPECT_TRUE(popup.contains(at) || popup.adjusted(-2, -2, 2, 2).contains(at)) << "opens at the cursor";
    // Its buttons are drawn over the overlay (button face rgba(35, 35, 35, 225)).
    ASSERT_TRUE(wait_for([&] {
        const QImage img = x->grab(QRect(popup.x() + 20, popup.y() + 131, 60, 17));
        int face = 0;
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx) {
                const QColor c = img.pixelColor(xx, yy);
                if (std::abs(c.red() - c.green()) < 6 && c.red() > 20 && c.red() < 60) ++face;
            }
        return face > img.width() * img.height() / 2;
    }, 5000)) << "the popup's buttons are visible above the overlay";
    osbn::test::save_artifact(x->grab(popup.adjusted(-20, -20, 20, 20)), "program_context_menu.png");

    // The popup's four 35 px buttons start 8 px down and share 18 spare pixels: rows 96-113 lie
    // inside the third (LOCK UI) and rows 131-148 inside the fourth (EXIT APP) however they fall.
    click_at(*desktop, QPoint(popup.x() + popup.width() / 2, popup.y() + 104));
    ASSERT_TRUE(wait_for([&] { return !in_move_mode(); }, 5000)) << "LOCK UI goes back to click-through";
    ASSERT_TRUE(wait_for([&] { return x->windows_sized(program->pid(), popup.size()).empty(); }, 5000))
        << "the popup closed";
    QThread::msleep(300);  // the mode switch ignores a second toggle within 0.2 s
    ASSERT_NO_FATAL_FAILURE(press_f10(true));
    click_at(*desktop, at, 3);
    ASSERT_TRUE(wait_for([&] {
        popups = x->windows_sized(program->pid(), QSize(156, 174));
        return popups.size() == 1;
    }, 5000)) << "the context popup again";
    const QRect again = popups[0].rect;
    QThread::msleep(300);  // the buttons take clicks once the popup is drawn; let it settle
    click_at(*desktop, QPoint(again.x() + again.width() / 2, again.y() + 140));
    const std::optional<int> status = program->wait_exit(15000);
    ASSERT_TRUE(status.has_value()) << "EXIT APP ends the program";
    EXPECT_EQ(*status, 0);

    // The next start puts the window where it was left.
    ASSERT_NO_FATAL_FAILURE(start_and_settle());
    EXPECT_EQ(overlay_rect().topLeft(), rest);
    EXPECT_EQ(program->count("Saved position is off screen"), 0);
}

// The welcome card comes 2.5 s after the first start, at the bottom right of the work area;
// "Don't show this again" with "Understood" closes it for good: the next start shows none.
TEST_F(ProgramOnDesktop, WelcomeCardOnFirstRunOnly) {
    ASSERT_NO_FATAL_FAILURE(start_and_settle());
    std::optional<Win> card;
    ASSERT_TRUE(wait_for([&] {
        for (const Win& w : x->windows_of(program->pid())) {
            if (w.viewable && w.rect.width() == 430) card = w;
        }
        return card.has_value();
    }, 30000)) << "the welcome card";
    const QRect c = card->rect;
    ASSERT_TRUE(wait_for([&] { return lit_share(x->grab(c), 4) > 0.5; }, 30000)) << "the card is drawn";
    EXPECT_EQ(c.x(), 2559 - 430 - 40) << "40 px from the right of the work area";
    EXPECT_GT(c.bottom(), 1400);
    osbn::test::save_artifact(x->grab(c), "program_welcome_card.png");

    // The check box's row lies just above the button (bottom margin 16, button 30 px high).
    click_at(*desktop, QPoint(c.x() + 60, c.bottom() - 63));
    QThread::msleep(200);
    click_at(*desktop, QPoint(c.center().x(), c.bottom() - 16 - 15));
    ASSERT_TRUE(wait_for([&] { return x->windows_sized(program->pid(), c.size()).empty(); }, 30000)) << "card closed";
    const QString settings = program->user_file("json/app_settings.json");
    ASSERT_TRUE(wait_for([&] {
        try {
            return osbn::read_json_file(settings.toStdString()).value("welcome_shown", false);
        } catch (...) {
            return false;
        }
    }, 30000)) << "welcome_shown stored";
    program->stop();

    ASSERT_NO_FATAL_FAILURE(start_and_settle());
    // The card would come 2.5 s after the start-up line; give it twice that.
    QThread::msleep(5000);
    for (const Win& w : x->windows_of(program->pid())) EXPECT_FALSE(w.viewable && w.rect.width() == 430);
}

// The tray icon under a tray host: it embeds, hovering shows its tooltip, a single click toggles
// the mode, and the menu's entries act: Show / Hide,
// Start at login (the session's autostart entry on and off) and Exit App.
TEST_F(ProgramOnDesktop, TrayIconClicksAndMenu) {
    ASSERT_TRUE(desktop->start_tray());
    ASSERT_NO_FATAL_FAILURE(start_and_settle());
    ASSERT_TRUE(program->wait_log("[Tray] System tray icon active"));
    std::optional<Win> icon;
    ASSERT_TRUE(wait_for([&] {
        icon.reset();
        for (const Win& w : x->windows_of(program->pid())) {
            if (w.viewable && w.rect.y() < 40 && w.rect.x() > 2400 && w.rect.width() < 40) icon = w;
        }
        return icon.has_value();
    })) << "the icon is embedded in the tray at the top right";
    const QPoint centre = icon->rect.center();

    // Hover: the tooltip window comes up.
    move_to(*desktop, centre);
    ASSERT_TRUE(wait_for([&] {
        for (const Win& w : x->windows_of(program->pid()))
            if (w.viewable && w.type == "TOOLTIP") return true;
        return false;
    }, 30000)) << "the tooltip";

    // Single clicks toggle the mode. Each click waits until the previous one has acted, and then
    // long enough that neither the double-click interval nor the tray's 0.5 s debounce applies
    // on however slow a machine; the debounce itself is tested with an injected clock
    // (overlay_tray_display_test).
    const int double_click_gap = 700;
    click_at(*desktop, centre);
    ASSERT_TRUE(wait_for([&] { return in_move_mode(); }, 30000)) << "a click enters move mode";
    QThread::msleep(double_click_gap);
    click_at(*desktop, centre);
    ASSERT_TRUE(wait_for([&] { return !in_move_mode(); }, 30000)) << "the next click goes back";
    QThread::msleep(double_click_gap);
    click_at(*desktop, centre);
    ASSERT_TRUE(wait_for([&] { return in_move_mode(); }, 30000)) << "and the next one into move mode again";

    // The menu, driven by keyboard once it is open: entry n is n presses of Down.
    auto choose = [&](int entry) {
        QThread::msleep(double_click_gap);
        click_at(*desktop, centre, 3);
        // The menu: a window of the program that opens beside the icon.
        ASSERT_TRUE(wait_for([&] {
            for (const Win& w : x->windows_of(program->pid())) {
                if (w.viewable && w.override_redirect && w.rect.width() >= 100 && w.rect.height() >= 80 &&
                    w.rect.top() < 300 && w.rect.right() > 2300)
                    return true;
            }
            return false;
        }, 30000)) << "the tray menu";
        QThread::msleep(200);
        for (int i = 0; i < entry; ++i) xdo(*desktop, {"key", "Down"});
        xdo(*desktop, {"key", "Return"});
    };
    choose(1);  // Show / Hide Character
    ASSERT_TRUE(wait_for([&] { return !in_move_mode(); }, 30000)) << "Show / Hide toggles the mode";

    const QString entry = program->config_home() + "/autostart/ostrebane.desktop";
    EXPECT_FALSE(QFile::exists(entry));
    choose(3);  // Start at login
    ASSERT_TRUE(program->wait_log("[Tray] Added to startup", 1, 30000));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the autostart entry";
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("Exec=\"" + QFileInfo(program_path()).canonicalFilePath() + "\" --autostart") ||
                text.contains("Exec=\"" + QFileInfo(program_path()).absoluteFilePath() + "\" --autostart"))
        << text.toStdString();
    choose(3);
    ASSERT_TRUE(program->wait_log("[Tray] Removed from startup", 1, 30000));
    EXPECT_FALSE(QFile::exists(entry));

    choose(4);  // Exit App
    const std::optional<int> status = program->wait_exit(30000);
    ASSERT_TRUE(status.has_value()) << "Exit App ends the program";
    EXPECT_EQ(*status, 0);
}

namespace {

// An ordinary application window that the window manager frames, optionally full screen from
// the moment it is mapped.
class AppWindow {
public:
    AppWindow(Display* d, const QRect& rect, bool full_screen) : d_(d) {
        XSetWindowAttributes a{};
        a.background_pixel = 0x506070;
        w_ = XCreateWindow(d, DefaultRootWindow(d), rect.x(), rect.y(), rect.width(), rect.height(), 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixel, &a);
        XClassHint hint{const_cast<char*>("cover"), const_cast<char*>("Cover")};
        XSetClassHint(d, w_, &hint);
        if (full_screen) {
            Atom state = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
            XChangeProperty(d, w_, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&state), 1);
        }
        XMapWindow(d, w_);
        XSync(d, False);
    }
    ~AppWindow() {
        XDestroyWindow(d_, w_);
        XSync(d_, False);
    }
    unsigned long id() const { return w_; }

private:
    Display* d_;
    Window w_ = 0;
};

// Position of a window's top-level (its ancestor among the root's children) in the stacking
// order, bottom first; -1 when it is not found.
int stack_index(Display* d, unsigned long w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window top = w;
    for (;;) {
        if (!XQueryTree(d, top, &root, &parent, &children, &n)) return -1;
        if (children) XFree(children);
        children = nullptr;
        if (parent == root || parent == 0) break;
        top = parent;
    }
    int found = -1;
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i)
            if (children[i] == top) found = int(i);
    }
    if (children) XFree(children);
    return found;
}

// The middle of the overlay, where the character stands.
QRect middle(const QRect& o) { return QRect(o.x() + o.width() / 3, o.y() + o.height() / 3, o.width() / 3, o.height() / 2); }

}  // namespace

// A screen saver running when the program starts: the character is drawn as soon as the saver
// ends (the display-off state follows the saver's end as it follows the monitor's power).
TEST_F(ProgramOnDesktop, CharacterShowsOnceAScreenSaverRunningAtStartEnds) {
    program->write_user_file("json/app_settings.json", osbn::json{{"welcome_shown", true}});
    ASSERT_EQ(desktop->run("xset", {"s", "activate"}), 0);
    ASSERT_NO_FATAL_FAILURE(start_and_settle());
    EXPECT_EQ(program->count("[Overlay] Startup: screensaver is active"), 1) << program->log().toStdString();
    ASSERT_EQ(desktop->run("xset", {"s", "reset"}), 0);
    ASSERT_TRUE(program->wait_log("[Overlay] Display turning on — reloading audio worker"))
        << "the saver's end ends the display-off state\n" << program->log().toStdString();
    EXPECT_TRUE(wait_for([&] { return lit_share(x->grab(middle(overlay_rect()))) > 0.05; }, 30000))
        << "the character is drawn";
    osbn::test::save_artifact(x->grab(overlay_rect()), "program_after_screensaver.png");
    EXPECT_TRUE(program->running());
}

// wallpaper_mode in the character's settings file: the overlay goes to the bottom of the stack;
// a full-screen window in front of it pauses the frames (the window shrinks to 100 x 100 and the
// process's CPU use drops); closing that window resumes at the old size.
TEST_F(ProgramOnDesktop, WallpaperModeFromTheSettingsFileAndEfficientPause) {
    program->write_user_file("json/app_settings.json", osbn::json{{"welcome_shown", true}});
    program->write_user_file("json/dunmarch_settings.json", osbn::json{{"wallpaper_mode", true}});
    program->start();
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(program->wait_log("[Overlay] Startup: wallpaper / click-through mode", 1, 60000))
        << program->log().toStdString();
    ASSERT_TRUE(program->wait_log("[Overlay] Wallpaper mode: sent to bottom.")) << program->log().toStdString();
    ASSERT_TRUE(wait_for([&] { return overlay().has_value(); }));
    const QRect o = overlay_rect();
    ASSERT_GT(o.width(), 100);

    // An ordinary window over part of the overlay lies above it.
    {
        AppWindow small(x->display(), QRect(o.x() + 20, o.y() + 20, 300, 200), false);
        EXPECT_TRUE(wait_for([&] {
            const int a = stack_index(x->display(), small.id()), b = stack_index(x->display(), overlay()->id);
            return a >= 0 && b >= 0 && b < a;
        }, 10000)) << "the overlay sits below other windows";
    }

    auto cpu_over = [&](int ms) {
        const long long before = program->cpu_ticks();
        QThread::msleep(ms);
        return program->cpu_ticks() - before;
    };
    ASSERT_TRUE(wait_for([&] { return overlay_rect().size() == o.size(); }));
    const long long running = cpu_over(4000);

    std::optional<QRect> paused_at;
    {
        AppWindow cover(x->display(), QRect(300, 300, 400, 300), true);
        ASSERT_TRUE(wait_for([&] { return overlay_rect().size() == QSize(100, 100); }, 30000))
            << "the full-screen window pauses the overlay";
        const long long paused = cpu_over(4000);
        EXPECT_LT(paused * 3, running) << "CPU ticks over 4 s: running " << running << ", paused " << paused;
        paused_at = overlay_rect();
    }
    ASSERT_TRUE(wait_for([&] { return overlay_rect() == o; }, 30000)) << "closing the window resumes at the old place";
    EXPECT_TRUE(wait_for([&] { return lit_share(x->grab(middle(overlay_rect()))) > 0.05; }, 30000))
        << "the character is drawn again";
    EXPECT_TRUE(program->running());
}

// The hatched bee starts in her form, whether the form comes from the form cache or from
// OSBN_FORCE_FORM: the form's textures are found and the form cache keeps the form.
TEST_F(ProgramOnDesktop, HatchedBeeStartsInHerForm) {
    program->write_user_file("json/app_settings.json", osbn::json{{"welcome_shown", true}});
    program->write_user_file("json/char.json", osbn::json{{"active_char", "korvel"}});
    program->set_env("OSBN_VERBOSE", "1");
    struct Case {
        const char* name;
        bool cached;
        const char* forced;
    };
    for (const Case& c : {Case{"form cache", true, ""}, Case{"OSBN_FORCE_FORM", false, "form_1"}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(program->user_file("json/form_cache.json"));
        if (c.cached) program->write_user_file("json/form_cache.json", osbn::json{{"korvel", "form_1"}});
        program->set_env("OSBN_FORCE_FORM", c.forced);
        program->start();
        ASSERT_TRUE(program->started());
        ASSERT_TRUE(program->wait_log("[Overlay] Startup: click-through (not F10) mode", 1, 60000))
            << program->log().toStdString();
        const QString log = program->log();
        EXPECT_FALSE(log.contains("texture missing")) << log.toStdString();
        const osbn::json cache = osbn::read_json_file(program->user_file("json/form_cache.json").toStdString());
        EXPECT_EQ(cache.value("korvel", osbn::json()), osbn::json("form_1")) << cache.dump();
        if (wait_for([&] { return overlay().has_value(); }))
            osbn::test::save_artifact(x->grab(overlay_rect()), QString("program_hatched_bee_%1.png").arg(c.cached ? "cache" : "forced"));
        program->stop();
    }
}

// Unreadable user files at start (a settings file nested 50,000 deep, which once overflowed the
// stack about a second after every start; a form cache cut short) and the temporary file of a
// save that a kill cut short: the program starts and keeps running, keeps both files aside and
// removes the temporary file.
TEST_F(ProgramOnDesktop, StartsOverUnreadableUserFilesAndClearsUnfinishedSaves) {
    program->write_user_file("json/app_settings.json", osbn::json{{"welcome_shown", true}});
    auto put = [&](const QString& rel, const QByteArray& bytes) {
        const QString path = program->user_file(rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const QByteArray deep = "{\"master_scale\":0.4,\"variants\":" + QByteArray(50000, '[') + QByteArray(50000, ']') + "}";
    const QByteArray cache = R"({"korvel": "form_3", "quillet": "egg", )";
    const QString unfinished = "json/.dunmarch_settings.json.osbn-save-k1lled";
    put("json/dunmarch_settings.json", deep);
    put("json/form_cache.json", cache);
    put(unfinished, "{\"master_scale\": 0.");
    start_and_settle();
    EXPECT_FALSE(program->wait_exit(3000).has_value()) << "still running\n" << program->errors().toStdString();
    const QString log = program->log();
    EXPECT_EQ(log.count("[Settings] Removed an unfinished save: " + program->user_file(unfinished)), 1) << log.toStdString();
    EXPECT_FALSE(QFile::exists(program->user_file(unfinished)));
    EXPECT_EQ(log.count("[Defaults] Kept the unreadable file as dunmarch_settings.json.corrupt"), 1) << log.toStdString();
    EXPECT_EQ(log.count("[FormCache] Kept the unreadable file as form_cache.json.corrupt"), 1) << log.toStdString();
    auto bytes_of = [&](const QString& rel) {
        QFile f(program->user_file(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    EXPECT_TRUE(bytes_of("json/dunmarch_settings.json.corrupt") == deep);
    EXPECT_EQ(bytes_of("json/form_cache.json.corrupt"), cache);
    EXPECT_TRUE(osbn::read_json_file(program->user_file("json/dunmarch_settings.json").toStdString()).is_object());
}

// Dragged and flicked against the right edge by a grip near the window's left side, the window
// stops while part of the character is still on the screen, not with only the empty margin of
// the window left there.
TEST_F(ProgramOnDesktop, AFlickAgainstTheEdgeLeavesTheCharacterOnScreen) {
    program->write_user_file("json/app_settings.json", osbn::json{{"welcome_shown", true}});
    ASSERT_NO_FATAL_FAILURE(start_and_settle());
    ASSERT_NO_FATAL_FAILURE(press_f10(true));
    const QRect b = box();
    const QPoint grip(b.left() + 30, b.center().y());
    move_to(*desktop, grip);
    QThread::msleep(100);
    xdo(*desktop, {"mousedown", "1"});
    QThread::msleep(100);
    QStringList flick;
    for (int i = 1; i <= 12; ++i) {
        flick << "mousemove" << QString::number(std::min(2559, grip.x() + i * 250)) << QString::number(grip.y()) << "sleep"
              << "0.01";
    }
    flick << "mouseup" << "1";
    xdo(*desktop, flick);
    // Resting place: the window stops moving.
    QPoint last = overlay_rect().topLeft();
    QElapsedTimer still, total;
    still.start();
    total.start();
    while (still.elapsed() < 1000 && total.elapsed() < 30000) {
        QThread::msleep(50);
        const QPoint now = overlay_rect().topLeft();
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    ASSERT_NO_FATAL_FAILURE(press_f10(false));  // the chrome goes; only the character is drawn
    const QRect o = overlay_rect();
    ASSERT_LT(o.right(), 2559 + o.width()) << "the window reached the edge";
    ASSERT_GT(o.right(), 2559) << "the window reached the edge";
    // Above the quick-reference card, which comes at the bottom right on the return to click-through.
    const QRect on_screen = o.intersected(QRect(0, 0, 2560, 1600)).adjusted(0, 0, 0, -o.height() / 3);
    // A fifth of the body's box: a strip of the figure, some thousand pixels; the empty margin has none.
    EXPECT_TRUE(wait_for([&] { return lit_share(x->grab(on_screen)) * on_screen.width() * on_screen.height() > 1000; }, 30000))
        << "the character shows on the screen; window at " << o.x() << ", " << o.y() << " of width " << o.width();
    osbn::test::save_artifact(x->grab(on_screen), "program_flick_to_the_edge.png");
}
