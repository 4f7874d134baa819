// The overlay's desktop behaviour on a plain widget with recorded desktop calls: modes and
// z-order, power and sleep, efficient mode, docking and snapping, menus and cards.
#include <gtest/gtest.h>

#include <optional>

#include "base/log.h"
#include "base/paths.h"
#include "overlay/desk_startup.h"
#include "overlay/desktop_colour.h"
#include "platform/desktop_background.h"
#include "support/test_support.h"
#include "desk_fixture.h"
#include "window_doubles.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSlider>
#include <QWheelEvent>
#include "overlay/chrome_styles.h"

using namespace osbn;
using namespace osbn::overlay;
using osbn::test::DeskRig;
using osbn::test::TestConfigWindow;
using osbn::test::TestDrawer;

namespace {

void wait_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until `done` holds (or `max_ms` passed); timers under a loaded test machine run late.
bool wait_for(const std::function<bool()>& done, int max_ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < max_ms) wait_ms(10);
    return done();
}

bool log_has(const std::string& text) { return get_recent_log(250).find(text) != std::string::npos; }

}  // namespace

TEST(TopMost, ReassertsOnlyWhenAnotherWindowTookTheForeground) {
    DeskRig rig(false);
    auto& f = rig.fake;
    auto& d = *rig.desk;
    const unsigned long own = d._window_id();
    struct Step {
        std::optional<unsigned long> fg;
        bool shell;
        int raises;  // host raises expected after this tick
    } steps[] = {
        {77, false, 1},           // first tick, nothing remembered: re-assert
        {77, false, 1},           // unchanged
        {5, true, 1},             // the desktop
        {6, true, 1},             // a panel
        {77, false, 2},           // back to an ordinary window: detected
        {0, false, 2},            // none
        {own, false, 2},          // our own window
        {std::nullopt, false, 3}, // the query failed: re-assert
    };
    for (const Step& s : steps) {
        f.foreground = s.fg;
        if (s.fg && s.shell) f.shell_windows.insert(*s.fg);
        d._reassert_topmost();
        EXPECT_EQ(f.count("top"), s.raises);
    }
    EXPECT_EQ(d._last_foreground_window, own);
    // Move mode and wallpaper mode: ticks do not even sample the foreground.
    const int reads = f.foreground_reads;
    d.click_through_mode = false;
    d._reassert_topmost();
    d.click_through_mode = true;
    d.wallpaper_mode = true;
    d._reassert_topmost();
    EXPECT_EQ(f.foreground_reads, reads);
}

TEST(TopMost, FlowerWindowGoesFirstAndRaisesAreDebounced) {
    DeskRig rig(false);
    QWidget flower;
    flower.show();
    rig.desk->hooks.flower_window = [&] { return &flower; };
    rig.fake.foreground = 99;
    rig.desk->_reassert_topmost();
    ASSERT_EQ(rig.fake.calls.size(), 2u);
    EXPECT_EQ(rig.fake.calls[0].second, static_cast<unsigned long>(flower.winId()));
    EXPECT_EQ(rig.fake.calls[1].second, rig.desk->_window_id());

    rig.fake.calls.clear();
    rig.desk->_raise_to_top_debounced();
    rig.fake.now += 0.05;
    rig.desk->_raise_to_top_debounced();
    EXPECT_EQ(rig.fake.count("top"), 1);
    EXPECT_DOUBLE_EQ(rig.desk->_last_raise_time, 1000.0);
    rig.fake.now += 0.06;
    rig.desk->_raise_to_top_debounced();
    EXPECT_EQ(rig.fake.count("top"), 2);
}

TEST(WindowModes, FlagsDeferredStepsAndOpacity) {
    DeskRig rig;
    auto& d = *rig.desk;
    clear_log_ring();
    d.update_window_flags();
    EXPECT_TRUE(rig.host->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(rig.host->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(rig.host->windowFlags() & Qt::Tool);
    EXPECT_DOUBLE_EQ(rig.host->windowOpacity(), 0.0);  // before the boot fade-in
    EXPECT_EQ(rig.fake.count("top"), 0);
    EXPECT_TRUE(wait_for([&] { return rig.fake.count("top") == 1; }));  // 50 ms later

    // Wallpaper mode in click-through: no stay-on-top, to the bottom 150 ms later.
    d._boot_fadein_done = true;
    rig.host->setWindowOpacity(0.5);
    d.set_wallpaper_mode(true);
    EXPECT_FALSE(rig.host->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_NEAR(rig.host->windowOpacity(), 0.5, 0.01);
    EXPECT_TRUE(wait_for([&] { return rig.fake.count("bottom") == 1; }));
    EXPECT_TRUE(log_has("[Overlay] Wallpaper mode: sent to bottom."));

    // A failing lower is reported as a failure, never as success.
    clear_log_ring();
    rig.fake.lower_ok = false;
    d._attach_to_wallpaper_layer();
    EXPECT_FALSE(log_has("sent to bottom"));
    EXPECT_TRUE(log_has("[Overlay] Wallpaper attach failed: "));

    // Wallpaper mode in move mode: proxy shown, nothing deferred.
    rig.fake.calls.clear();
    d.click_through_mode = false;
    d.update_window_flags();
    wait_ms(200);
    EXPECT_TRUE(rig.fake.calls.empty());
    ASSERT_TRUE(d._input_proxy);
    EXPECT_TRUE(d._input_proxy->isVisible());
    d.click_through_mode = true;
    d.update_window_flags();
    EXPECT_FALSE(d._input_proxy->isVisible());
}

TEST(WindowModes, ToggleModeDebouncesAndShowsTheChrome) {
    DeskRig rig;
    auto& d = *rig.desk;
    d._boot_fadein_done = true;
    d.update_window_flags();
    d.toggle_mode();
    EXPECT_FALSE(d.click_through_mode);
    EXPECT_TRUE(d.border_frame->isVisible());
    EXPECT_TRUE(d.btn_done->isVisible());
    ASSERT_TRUE(d._input_proxy);
    EXPECT_TRUE(d._input_proxy->isVisible());
    EXPECT_EQ(d._input_proxy->geometry(), QRect(0, 0, 600, 1030));
    rig.fake.now += 0.1;
    d.toggle_mode();  // too soon
    EXPECT_FALSE(d.click_through_mode);
    rig.fake.now += 0.2;
    d.toggle_mode();
    EXPECT_TRUE(d.click_through_mode);
    EXPECT_FALSE(d.border_frame->isVisible());
    EXPECT_FALSE(d._input_proxy->isVisible());
    EXPECT_TRUE(wait_for([&] { return bool(d._tray_ref_card); }));  // the quick-reference card 300 ms after locking
}

TEST(InputProxy, MaskCoversTheBoxAndTheTabsOnly) {
    DeskRig rig;
    auto& d = *rig.desk;
    d.click_through_mode = false;
    d._show_input_proxy();
    const QRegion mask = d._input_proxy->mask_region();
    EXPECT_TRUE(mask.contains(QPoint(300, 500)));
    EXPECT_TRUE(mask.contains(QPoint(16, 0)));     // 4 px left of the first tab
    EXPECT_FALSE(mask.contains(QPoint(15, 10)));   // 5 px away
    EXPECT_FALSE(mask.contains(QPoint(400, 10)));  // tab band beside the tabs
    d.btn_tab_codex->setGeometry(0, 0, 0, 0);      // no size: adds nothing
    EXPECT_FALSE(d._input_proxy->mask_region().contains(QPoint(240, 10)));
    d.btn_tab_extra->hide();                       // hidden with a geometry: still counts
    EXPECT_TRUE(d._input_proxy->mask_region().contains(QPoint(130, 10)));
}

TEST(Power, SuspendResumeAndDisplayPower) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    std::vector<std::string> audio;
    d.hooks.stop_all_audio = [&] { audio.push_back("stop_all"); };
    d.hooks.ui_sound_stop_all = [&] { audio.push_back("ui_stop_all"); };
    d.hooks.reload_worker = [&](const std::string& r) { audio.push_back("reload " + r); };
    d.hooks.ui_sound_reload_worker = [&](const std::string& r) { audio.push_back("ui_reload " + r); };
    QTimer frame, hotkey, summon;
    hotkey.setInterval(16);
    summon.setInterval(16);
    d.hooks.frame_timer = &frame;
    d.hooks.hotkey_timer = &hotkey;
    d.hooks.summon_timer = &summon;
    double next_frame = 0;
    d.hooks.perf_clock = [] { return 42.0; };
    d.hooks.set_next_frame_time = [&](double t) { next_frame = t; };
    d.hooks.make_current = [] { throw std::runtime_error("no context"); };

    d.on_suspend();
    EXPECT_EQ(audio, (std::vector<std::string>{"stop_all", "ui_stop_all"}));
    EXPECT_FALSE(d._display_is_off);

    audio.clear();
    d.on_monitor_power(0);
    EXPECT_TRUE(d._display_is_off);
    d.on_monitor_power(2);  // dimmed: nothing
    EXPECT_TRUE(d._display_is_off);
    d.on_monitor_power(1);
    EXPECT_FALSE(d._display_is_off);
    EXPECT_EQ(audio.back(), "ui_reload display-on (gaze/voice)");

    // A paused overlay at suspend: recovery restores its geometry.
    d._efficient_paused = true;
    d._pre_pause_geometry = QRect(400, 0, 600, 1032);
    rig.host->resize(100, 100);
    d._display_is_off = true;
    clear_log_ring();
    d.on_resume();
    d.on_resume();  // both resume broadcasts of one wake: two complete runs
    EXPECT_EQ(rig.host->size(), QSize(600, 1032));
    EXPECT_FALSE(d._efficient_paused);
    EXPECT_FALSE(d._display_is_off);
    EXPECT_DOUBLE_EQ(next_frame, 42.0);
    EXPECT_TRUE(frame.isActive());
    EXPECT_TRUE(hotkey.isActive());
    EXPECT_TRUE(summon.isActive());
    EXPECT_TRUE(log_has("[Overlay] makeCurrent on resume failed (non-fatal): no context"));
    const std::string lines = get_recent_log(250);
    size_t n = 0;
    for (size_t at = lines.find("[Overlay] Recovery complete"); at != std::string::npos;
         at = lines.find("[Overlay] Recovery complete", at + 1)) {
        ++n;
    }
    EXPECT_EQ(n, 2u);

    audio.clear();
    d._reload_audible_audio_worker("");
    EXPECT_EQ(audio, (std::vector<std::string>{"ui_reload wake (gaze/voice)"}));

    rig.fake.screensaver = true;
    d._query_initial_display_state();
    EXPECT_TRUE(d._display_is_off);
    d.on_monitor_power(1);
    EXPECT_FALSE(d._display_is_off);
}

TEST(Power, MonitorPowerIsPolledFromItsSource) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    std::optional<unsigned int> state = 1;
    d.monitor_power_source = [&] { return state; };
    clear_log_ring();
    d._register_monitor_power_notification();
    EXPECT_TRUE(log_has("[Overlay] Registered for monitor-power-state notifications"));
    state = 0;
    EXPECT_TRUE(wait_for([&] { return d._display_is_off; }));
    state = std::nullopt;  // without a source there is no registration
    DeskRig other(false);
    other.desk->monitor_power_source = [] { return std::optional<unsigned int>(); };
    clear_log_ring();
    other.desk->_register_monitor_power_notification();
    EXPECT_TRUE(log_has("[Overlay] Failed to register for monitor-power notifications"));
}

// A screen saver found running at launch gates the sound until it ends; its end is read from the
// saver's state (there is no display-on report for it) and handled as the display turning on.
TEST(Power, AScreenSaverRunningAtLaunchEndsTheDisplayOffState) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    std::vector<std::string> audio;
    d.hooks.reload_worker = [&](const std::string& r) { audio.push_back("reload " + r); };
    rig.fake.screensaver = true;
    d._query_initial_display_state();
    EXPECT_TRUE(d._display_is_off);
    rig.fake.screensaver = std::nullopt;  // the server cannot be asked: nothing changes
    wait_ms(1200);
    EXPECT_TRUE(d._display_is_off);
    rig.fake.screensaver = false;
    ASSERT_TRUE(wait_for([&] { return !d._display_is_off; }, 10000));
    EXPECT_EQ(audio, std::vector<std::string>{"reload display-on"});
}

TEST(EfficientMode, PauseShrinksAndResumeRestores) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    QTimer frame;
    frame.start(1000);
    double clock = 0;
    d.hooks.frame_timer = &frame;
    d.hooks.perf_clock = [] { return 7.0; };
    d.hooks.set_frame_clock = [&](double t) { clock = t; };
    const QRect before = rig.host->geometry();

    d._resume_render_for_efficient_mode();  // not paused: nothing
    EXPECT_DOUBLE_EQ(clock, 0);
    d._pause_render_for_efficient_mode();
    EXPECT_TRUE(d._efficient_paused);
    EXPECT_FALSE(frame.isActive());
    EXPECT_EQ(rig.host->size(), QSize(100, 100));
    EXPECT_EQ(rig.host->pos(), before.topLeft());
    d._pause_render_for_efficient_mode();  // the 100 x 100 geometry is not saved over the real one
    EXPECT_EQ(*d._pre_pause_geometry, before);
    d._resume_render_for_efficient_mode();
    EXPECT_EQ(rig.host->geometry(), before);
    EXPECT_FALSE(d._pre_pause_geometry);
    EXPECT_TRUE(frame.isActive());
    EXPECT_DOUBLE_EQ(clock, 7.0);
}

namespace {

// Watcher queries for one desktop: our window 1 and a foreground window on monitor 1 or 2.
struct FakeQueries {
    unsigned long fg = 2;
    bool shell = false;  // the foreground is the desktop or a panel
    WinRect rect{0, 0, 1920, 1080};
    long long fg_monitor = 1;
    DesktopQueries make() {
        DesktopQueries q;
        q.available = true;
        q.foreground_window = [this] { return fg; };
        q.is_shell_window = [this](unsigned long) { return shell; };
        q.window_rect = [this](unsigned long) { return std::optional<WinRect>(rect); };
        q.monitor_info = [this](unsigned long w) {
            const long long m = w == 1 ? 1 : fg_monitor;
            return std::optional<MonitorDesc>(
                MonitorDesc{m, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}});
        };
        return q;
    }
};

}  // namespace

TEST(EfficientMode, WatcherDecisions) {
    FakeQueries f;
    bool allowed = true;
    EfficientModeWatcher w([] { return std::optional<unsigned long>(1); }, [&] { return allowed; }, nullptr, f.make());
    struct Case {
        const char* what;
        unsigned long fg;
        bool shell;
        WinRect rect;
        long long monitor;
        bool pause;
    } cases[] = {
        {"full screen", 2, false, {0, 0, 1920, 1080}, 1, true},
        {"full screen, 1 px off", 2, false, {1, 0, 1921, 1080}, 1, true},
        {"maximized past the work area", 2, false, {-9, -9, 1929, 1049}, 1, true},
        {"exactly the work area", 2, false, {0, 0, 1920, 1040}, 1, true},
        {"left edge at 12", 2, false, {12, 0, 1920, 1040}, 1, true},
        {"left edge at 13", 2, false, {13, 0, 1920, 1040}, 1, false},
        {"bigger than the monitor", 2, false, {-50, -50, 2000, 1200}, 1, true},
        {"small window", 2, false, {100, 100, 900, 700}, 1, false},
        {"other monitor", 2, false, {0, 0, 1920, 1080}, 2, false},
        {"our own window", 1, false, {0, 0, 1920, 1080}, 1, false},
        {"no foreground", 0, false, {0, 0, 1920, 1080}, 1, false},
        {"desktop or panel", 2, true, {0, 0, 1920, 1080}, 1, false},
    };
    for (const Case& c : cases) {
        f.fg = c.fg;
        f.shell = c.shell;
        f.rect = c.rect;
        f.fg_monitor = c.monitor;
        EXPECT_EQ(w._compute_should_pause(), c.pause) << c.what;
    }
    f.fg = 2;
    f.shell = false;
    f.rect = {0, 0, 1920, 1080};
    f.fg_monitor = 1;
    allowed = false;
    EXPECT_FALSE(w._compute_should_pause());
    EfficientModeWatcher no_handle([] { return std::optional<unsigned long>(); }, {}, nullptr, f.make());
    EXPECT_FALSE(no_handle._compute_should_pause());
    EfficientModeWatcher raising([]() -> std::optional<unsigned long> { throw std::runtime_error("gone"); }, {}, nullptr,
                                 f.make());
    EXPECT_FALSE(raising._compute_should_pause());
}

TEST(EfficientMode, WatcherReportsChangesOnce) {
    FakeQueries f;
    bool allowed = true;
    EfficientModeWatcher w([] { return std::optional<unsigned long>(1); }, [&] { return allowed; }, nullptr, f.make());
    std::vector<bool> seen;
    QObject::connect(&w, &EfficientModeWatcher::should_pause_changed, [&](bool p) { seen.push_back(p); });
    w.stop();  // idle: nothing
    w.start();
    EXPECT_TRUE(w.is_active());
    w._tick();
    w._tick();
    w._tick();
    EXPECT_EQ(seen, std::vector<bool>{true});
    allowed = false;  // the veto releases the pause
    w._tick();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    allowed = true;
    w._tick();
    w.stop();  // stop while paused emits false once
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(w.is_active());
    DesktopQueries none;
    EfficientModeWatcher idle([] { return std::optional<unsigned long>(1); }, {}, nullptr, none);
    idle.start();
    EXPECT_FALSE(idle.is_active());
}

TEST(EfficientMode, HostRunsTheWatcherOnlyInWallpaperModeWithEfficientOn) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    FakeQueries f;
    int made = 0;
    d.make_efficient_watcher = [&](QObject* parent) {
        ++made;
        return new EfficientModeWatcher([] { return std::optional<unsigned long>(1); },
                                        [&d] { return d._pause_allowed_provider(); }, parent, f.make());
    };
    d.set_efficient_mode(true);
    EXPECT_EQ(made, 0);
    d.set_wallpaper_mode(true);
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(d._efficient_watcher->is_active());
    d._refresh_efficient_mode();
    EXPECT_EQ(made, 1);
    d._efficient_watcher->_tick();
    EXPECT_TRUE(d._efficient_paused);
    EXPECT_EQ(rig.host->size(), QSize(100, 100));
    d.set_efficient_mode(false);  // stopping resumes before the setter returns
    EXPECT_FALSE(d._efficient_paused);
    EXPECT_EQ(rig.host->size(), QSize(600, 1032));
    EXPECT_FALSE(d._efficient_watcher->is_active());
}

TEST(PositionStore, LoadSaveRoundTrip) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    const QString dir = test::fresh_dir("positions");
    d.positions_path = (dir + "/json/positions.json").toStdString();
    clear_log_ring();
    d.load_window_position();  // no file: centred, silent, nothing written
    EXPECT_EQ(rig.host->geometry(), QRect(660, 4, 600, 1032));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(d.positions_path)));
    EXPECT_EQ(get_recent_log(250), "");

    QDir().mkpath(dir + "/json");
    write_json_atomic(d.positions_path, json::parse(R"({"lore": {"page": 3}, "main_window": {"x": 5}})"), 4);
    d.load_window_position();
    EXPECT_EQ(rig.host->pos(), QPoint(5, 0));  // missing y reads 0
    rig.host->move(123, 45);
    d.save_window_position();
    const json saved = read_json_file(d.positions_path);
    EXPECT_EQ(saved.dump(), R"({"lore":{"page":3},"main_window":{"x":123,"y":45}})");
    QFile f(QString::fromStdString(d.positions_path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("\n    \"lore\""));  // indentation 4
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_TRUE(QDir(dir + "/json").entryList({"*.tmp*", "*~"}).isEmpty());

    // A position on a second monitor survives the next start.
    rig.fake.screens.full.push_back(QRect(1920, 0, 2560, 1440));
    rig.fake.screens.available.push_back(QRect(1920, 0, 2560, 1440));
    rig.host->move(2500, 200);
    d.save_window_position();
    rig.host->move(0, 0);
    clear_log_ring();
    d.load_window_position();
    EXPECT_EQ(rig.host->pos(), QPoint(2500, 200));
    EXPECT_FALSE(log_has("off screen"));

    // Corrupt file: logged and centred; the next save holds main_window alone.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    d.load_window_position();
    EXPECT_TRUE(log_has("[Overlay] Failed to load window position: "));
    EXPECT_EQ(rig.host->pos(), QPoint(660, 4));
    d.save_window_position();
    EXPECT_EQ(read_json_file(d.positions_path).dump(), R"({"main_window":{"x":660,"y":4}})");

    // Far off every screen: logged and centred.
    write_json_atomic(d.positions_path, json::parse(R"({"main_window": {"x": 9000, "y": 0}})"), 4);
    clear_log_ring();
    d.load_window_position();
    EXPECT_TRUE(log_has("[Overlay] Saved position is off screen — centering."));
}

TEST(PositionStore, AnUnreadableFileIsKeptAsideBeforeTheSaveReplacesIt) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    const QString dir = test::fresh_dir("positions-aside");
    d.positions_path = (dir + "/json/positions.json").toStdString();
    auto put = [&](const QByteArray& bytes) {
        QDir().mkpath(dir + "/json");
        QFile f(QString::fromStdString(d.positions_path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    auto bytes_of = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    const std::string deep = "{\"lore\": " + std::string(50000, '[') + std::string(50000, ']') + "}";
    const QByteArray first = "{ \"lore\": {\"page\": 3}, not json", second = QByteArray::fromStdString(deep);
    put(first);
    clear_log_ring();
    rig.host->move(100, 50);
    d.save_window_position();
    EXPECT_EQ(read_json_file(d.positions_path).dump(), R"({"main_window":{"x":100,"y":50}})");
    EXPECT_EQ(bytes_of(dir + "/json/positions.json.corrupt"), first);
    EXPECT_TRUE(log_has("[Overlay] Kept the unreadable window positions as positions.json.corrupt"));
    // A second unreadable file gets its own copy; the first copy stays.
    put(second);
    d.save_window_position();
    EXPECT_EQ(bytes_of(dir + "/json/positions.json.corrupt"), first);
    EXPECT_EQ(bytes_of(dir + "/json/positions.json.corrupt.2"), second);
    EXPECT_EQ(read_json_file(d.positions_path).dump(), R"({"main_window":{"x":100,"y":50}})");
}

TEST(PositionStore, CoordinatesOutsideTheIntRangeAreRefused) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    const QString dir = test::fresh_dir("positions-range");
    d.positions_path = (dir + "/json/positions.json").toStdString();
    QDir().mkpath(dir + "/json");
    struct Case {
        const char* text;
        std::optional<QPoint> placed;  // nullopt: refused, centred with the failure line
    } cases[] = {
        {R"({"main_window": {"x": 3000000000, "y": 10}})", std::nullopt},
        {R"({"main_window": {"x": 10, "y": -3000000000}})", std::nullopt},
        {R"({"main_window": {"x": 1e300, "y": 10}})", std::nullopt},
        {R"({"main_window": {"x": 18446744073709551615, "y": 10}})", std::nullopt},
        {R"({"main_window": {"x": -2147483649.0, "y": 10}})", std::nullopt},
        {R"({"main_window": {"x": 120, "y": 30.7}})", QPoint(120, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile f(QString::fromStdString(d.positions_path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        rig.host->move(1, 1);
        clear_log_ring();
        d.load_window_position();
        if (c.placed) {
            EXPECT_EQ(rig.host->pos(), *c.placed);
            EXPECT_FALSE(log_has("Failed to load window position"));
        } else {
            EXPECT_EQ(rig.host->pos(), QPoint(660, 4)) << "centred";
            EXPECT_TRUE(log_has("[Overlay] Failed to load window position: "));
            EXPECT_FALSE(log_has("off screen")) << "refused, not wrapped onto some place";
        }
    }
}

TEST(Docking, ConfigWindowAndDrawerDockTearOffAndSnap) {
    DeskRig rig;
    auto& d = *rig.desk;
    d.click_through_mode = false;
    rig.host->move(600, 0);
    rig.host->show();
    TestConfigWindow config;
    TestDrawer* drawer = new TestDrawer;
    drawer->roster = {"korvel"};
    d.hooks.make_config_window = [&] { return &config; };
    d.hooks.make_drawer = [&] { return drawer; };
    const QRect box = d.box_global();
    ASSERT_EQ(box, QRect(600, 30, 600, 1000));

    d.open_config_window_placeholder();
    EXPECT_TRUE(config.isVisible());
    EXPECT_EQ(config.pos(), QPoint(600 - 460 - 10, 30));
    EXPECT_FALSE(d._config_on_right);
    rig.fake.now += 0.1;
    d.open_config_window_placeholder();  // debounced
    EXPECT_TRUE(config.isVisible());

    d.toggle_drawer();
    EXPECT_TRUE(drawer->isVisible());
    EXPECT_EQ(drawer->geometry(), QRect(1200, 30, 187, 1000));
    EXPECT_EQ(d._beast_id_set, (std::set<std::string>{"korvel"}));
    EXPECT_EQ(drawer->sides.last(), "right");
    EXPECT_EQ(drawer->tear_glows, 0);

    // The user pulls the drawer away: torn off once, snap timer running in move mode.
    drawer->move(1500, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d._drawer_detached);
    EXPECT_FALSE(d._drawer_active);
    EXPECT_EQ(drawer->tear_glows, 1);
    EXPECT_EQ(drawer->standalone, 1);
    EXPECT_TRUE(d.snap_timer->isActive());
    drawer->move(1510, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(drawer->tear_glows, 1);

    // Released 150 px from its place: amber border, then it snaps back to the right side.
    drawer->move(1350, 200);
    QCoreApplication::processEvents();
    d._check_window_snapping(true);
    EXPECT_FALSE(d._drawer_detached);
    EXPECT_TRUE(d._drawer_on_right);
    EXPECT_EQ(drawer->snap_glows, 1);
    EXPECT_NE(drawer->frame->styleSheet().indexOf("rgba(0, 229, 255, 255)"), -1);
    EXPECT_TRUE(wait_for([&] { return drawer->geometry() == QRect(1200, 30, 187, 1000); }));
    delete drawer;
}

TEST(Docking, FloatingConfigWindowSnapsToTheNearerFreeSide) {
    DeskRig rig;
    auto& d = *rig.desk;
    d.click_through_mode = false;
    rig.host->show();
    TestConfigWindow config;
    d.hooks.make_config_window = [&] { return &config; };
    d.open_config_window_placeholder();
    EXPECT_TRUE(d._config_on_right);  // no room on the left of a box at x = 400
    EXPECT_EQ(config.pos(), QPoint(1010, 30));
    d._config_active = false;  // dragged away
    config.move(1010 + 199, 600);  // 199 px from the right place, far from the left one
    d._check_window_snapping(true);
    EXPECT_TRUE(d._config_active);
    EXPECT_TRUE(d._config_on_right);
    d._config_active = false;
    config.move(1010 + 200, 600);
    d._check_window_snapping(true);
    EXPECT_FALSE(d._config_active);
    d.click_through_mode = true;  // nothing snaps in click-through mode, also when forced
    config.move(1010, 600);
    d._check_window_snapping(true);
    EXPECT_FALSE(d._config_active);
}

TEST(ContextMenu, OpensOnceAndStaysOnScreen) {
    DeskRig rig;
    auto& d = *rig.desk;
    rig.host->show();
    rig.fake.cursor = QPoint(500, 100);
    d.open_context_menu();
    ASSERT_TRUE(d._ctx_popup);
    EXPECT_EQ(d._ctx_popup->size(), QSize(156, 174));
    EXPECT_EQ(d._ctx_popup->pos(), QPoint(500, 0));  // clamped: would open 74 px above the screen
    QFrame* first = d._ctx_popup;
    rig.fake.now += 0.2;
    d.open_context_menu();
    EXPECT_EQ(d._ctx_popup.data(), first);
    rig.fake.now += 0.3;
    rig.fake.cursor = QPoint(1900, 600);
    d.open_context_menu();
    EXPECT_NE(d._ctx_popup.data(), first);
    EXPECT_EQ(d._ctx_popup->pos(), QPoint(1920 - 156, 426));
    // LOCK UI closes the popup first, then switches the mode.
    const auto buttons = d._ctx_popup->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_EQ(buttons[2]->text(), QString::fromUtf8("(F10)  LOCK UI"));
    bool popup_gone_at_toggle = false;
    d.hooks.toggle_mode = [&] { popup_gone_at_toggle = !d._ctx_popup; };
    buttons[2]->click();
    EXPECT_TRUE(popup_gone_at_toggle);
}

TEST(Cards, QuickReferenceReplacesItselfAndWelcomeStoresItsFlag) {
    DeskRig rig(false);
    auto& d = *rig.desk;
    d._show_tray_quick_ref();
    QPointer<QFrame> first = d._tray_ref_card;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 320);
    EXPECT_EQ(first->geometry().right(), 1919 - 21);  // 21 px of desktop to the right
    d._show_tray_quick_ref();
    QCoreApplication::processEvents();
    EXPECT_NE(d._tray_ref_card.data(), first.data());

    std::map<std::string, json> settings;
    d.hooks.settings_set = [&](const std::string& k, const json& v) {
        settings[k] = v;
        return true;
    };
    d._show_first_run_welcome();
    QPointer<QFrame> card = d._welcome_card;
    ASSERT_TRUE(card);
    d._show_first_run_welcome();  // raises the same card
    EXPECT_EQ(d._welcome_card.data(), card.data());
    EXPECT_EQ(card->geometry().right(), 1919 - 41);
    EXPECT_EQ(card->geometry().bottom(), 1039 - 41);
    // The reference card shown before it, and one shown while it is open, stand above it.
    ASSERT_TRUE(d._tray_ref_card);
    EXPECT_FALSE(d._tray_ref_card->geometry().intersects(card->geometry()));
    d._show_tray_quick_ref();
    EXPECT_FALSE(d._tray_ref_card->geometry().intersects(card->geometry()));
    EXPECT_EQ(d._tray_ref_card->geometry().right(), 1919 - 21);
    EXPECT_EQ(d._tray_ref_card->geometry().bottom(), card->geometry().top() - 12);
    auto* box = card->findChild<QCheckBox*>();
    QPushButton* ok = nullptr;
    for (auto* b : card->findChildren<QPushButton*>()) {
        if (b->text() == "Understood") ok = b;
    }
    ASSERT_TRUE(box && ok);
    ok->click();  // unchecked: nothing stored
    EXPECT_TRUE(settings.empty());
    EXPECT_FALSE(d._welcome_card);
    d._show_first_run_welcome();
    box = d._welcome_card->findChild<QCheckBox*>();
    box->setChecked(true);
    for (auto* b : d._welcome_card->findChildren<QPushButton*>()) {
        if (b->text() == "Understood") b->click();
    }
    EXPECT_EQ(settings["welcome_shown"], json(true));
}

TEST(Layout, LockButtonReplacedOnceAndWindowPulledBack) {
    DeskRig rig;
    auto& d = *rig.desk;
    QPushButton* lock = d.btn_done;
    d._update_border_frame();
    EXPECT_EQ(d.btn_done.data(), lock);
    EXPECT_EQ(d.border_frame->geometry(), QRect(0, 30, 600, 1000));
    EXPECT_EQ(d.logo_label->pos(), QPoint(600 - d.logo_label->width() - 15, 45));
    const QString dir = test::fresh_dir("layout");
    d.positions_path = (dir + "/positions.json").toStdString();
    rig.host->move(-560, 0);
    d._update_border_frame();  // during construction: moved, not saved
    EXPECT_EQ(rig.host->pos(), QPoint(-480, 0));
    EXPECT_FALSE(QFile::exists(dir + "/positions.json"));
    d._init_complete = true;
    rig.host->move(100, 900);
    d._update_border_frame();
    EXPECT_EQ(rig.host->pos(), QPoint(100, 1039 - 30 - 200));
    EXPECT_TRUE(QFile::exists(dir + "/positions.json"));
}

TEST(Chrome, StatsPanelTypeAndFramePainting) {
    StatsPanelWidget panel;
    panel.set_panel_type("bee");
    EXPECT_EQ(panel.panel_type(), "beast");
    panel.set_panel_type("hero");
    EXPECT_EQ(panel.panel_type(), "hero");
    EXPECT_EQ(shimmer_span(302).x, 61);
    EXPECT_EQ(shimmer_span(302).width, 180);

    PremiumBorderFrame frame;
    frame.resize(302, 200);
    frame.setAttribute(Qt::WA_TranslucentBackground);
    auto render = [&] {
        QImage img(frame.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        frame.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    };
    const QImage on = render();
    EXPECT_GT(qBlue(on.pixel(151, 1)), 150);  // bright top highlight in the middle
    EXPECT_GT(qAlpha(on.pixel(151, 100)), 0);  // the faint fill
    frame._premium = false;
    const QImage off = render();
    EXPECT_EQ(qAlpha(off.pixel(151, 1)), 0);
    EXPECT_EQ(qAlpha(off.pixel(151, 100)), 0);
    test::save_artifact(on, "border_frame");
}

TEST(StartWithSession, ActionTextFollowsTheEntry) {
    DeskRig rig(false);
    const QString dir = test::fresh_dir("xdg");
    qputenv("XDG_CONFIG_HOME", dir.toUtf8());
    // The entry names the program by its real absolute path, whatever it was started by.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(rig.desk->exe_path)).isAbsolute());
    EXPECT_EQ(rig.desk->exe_path, QCoreApplication::applicationFilePath().toStdString());
    rig.desk->exe_path = "/opt/ostrebane/ostrebane";
    QAction action;
    rig.desk->_update_startup_action(&action);
    EXPECT_EQ(action.text(), QString::fromUtf8("    Start at login"));
    clear_log_ring();
    rig.desk->_toggle_startup(&action);
    EXPECT_EQ(action.text(), QString::fromUtf8("✓  Start at login"));
    EXPECT_TRUE(log_has("[Tray] Added to startup"));
    rig.desk->_toggle_startup(&action);
    EXPECT_EQ(action.text(), QString::fromUtf8("    Start at login"));
    EXPECT_TRUE(log_has("[Tray] Removed from startup"));
    qunsetenv("XDG_CONFIG_HOME");
}

namespace {

class RecordingBackground : public platform::DesktopBackground {
public:
    bool set_color(int r, int g, int b, std::string* error) override {
        sets.push_back({r, g, b});
        if (!ok && error) *error = "refused";
        return ok;
    }
    bool restore(std::string*) override {
        ++restores;
        return true;
    }
    std::vector<std::array<int, 3>> sets;
    int restores = 0;
    bool ok = true;
};

}  // namespace

TEST(DesktopColour, BitmapBackupAndRestore) {
    const QByteArray black = background_bitmap(0, 0, 0);
    ASSERT_EQ(black.size(), 102);
    EXPECT_EQ(black.left(2), "BM");
    EXPECT_EQ(black.mid(54), QByteArray(48, '\0'));
    const QByteArray red = background_bitmap(255, 0, 0);
    EXPECT_EQ(red.mid(54, 3), QByteArray("\x00\x00\xff", 3));
    EXPECT_THROW(background_bitmap(256, 0, 0), std::invalid_argument);
    EXPECT_THROW(background_bitmap(0, -1, 0), std::invalid_argument);

    RecordingBackground bg;
    std::map<std::string, json> settings;
    DesktopColourEnv& env = desktop_colour_env();
    const QString dir = test::fresh_dir("wallpaper");
    env.background = &bg;
    env.bitmap_path = (dir + "/osbn_bg.bmp").toStdString();
    env.settings_get = [&](const std::string& k) { return settings.count(k) ? settings[k] : json(); };
    env.settings_set = [&](const std::string& k, const json& v) {
        if (v.is_null()) {
            settings.erase(k);
        } else {
            settings[k] = v;
        }
        return true;
    };
    clear_log_ring();
    set_desktop_background_color(256, 0, 0);
    EXPECT_TRUE(log_has("[Wallpaper] Failed: "));
    EXPECT_FALSE(QFile::exists(dir + "/osbn_bg.bmp"));
    EXPECT_TRUE(settings.empty());

    set_desktop_background_color(30, 30, 30);
    EXPECT_TRUE(wait_for([&] { return log_has("[Wallpaper] Background set to rgb(30, 30, 30)"); }));
    EXPECT_TRUE(QFile::exists(dir + "/osbn_bg.bmp"));
    ASSERT_TRUE(settings.count(DESKTOP_BACKGROUND_BACKUP_KEY));
    const json backup = settings[DESKTOP_BACKGROUND_BACKUP_KEY];
    set_desktop_background_color(1, 2, 3);  // the backup is taken once
    wait_ms(10);
    EXPECT_EQ(settings[DESKTOP_BACKGROUND_BACKUP_KEY], backup);

    bg.ok = false;  // a refused colour is a failure, not "set"
    clear_log_ring();
    set_desktop_background_color(9, 9, 9);
    EXPECT_TRUE(wait_for([&] { return bg.sets.size() == 3; }));
    EXPECT_FALSE(log_has("Background set to rgb(9, 9, 9)"));
    EXPECT_TRUE(log_has("[Wallpaper] Failed: refused"));

    restore_desktop_background();
    EXPECT_EQ(bg.restores, 1);
    EXPECT_FALSE(settings.count(DESKTOP_BACKGROUND_BACKUP_KEY));
    restore_desktop_background();  // nothing remembered: nothing to do
    EXPECT_EQ(bg.restores, 1);

    // Without a path of its own the bitmap goes to the private user-data folder.
    env.bitmap_path.clear();
    bg.ok = true;
    set_desktop_background_color(4, 5, 6);
    wait_ms(10);
    QFile bmp(QString::fromStdString(paths::user_data_dir() + "/osbn_bg.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.readAll(), background_bitmap(4, 5, 6));
    env = DesktopColourEnv{};
}

TEST(StartUp, WelcomeCardOnlyUntilDismissedForGood) {
    DeskRig rig(false);
    json stored = nullptr;
    auto get = [&](const std::string&, const json& fallback) { return stored.is_null() ? fallback : stored; };
    QElapsedTimer clock;
    clock.start();
    schedule_first_run_welcome(*rig.desk, get);
    while (!rig.desk->_welcome_card && clock.elapsed() < 10000) wait_ms(20);
    ASSERT_TRUE(rig.desk->_welcome_card);
    EXPECT_GE(clock.elapsed(), 2375);  // 2500 ms after scheduling (a coarse timer may fire 5 % early)

    DeskRig second(false);
    stored = true;
    schedule_first_run_welcome(*second.desk, get);
    wait_ms(2700);
    EXPECT_FALSE(second.desk->_welcome_card);

    DeskRig failing(false);
    clear_log_ring();
    schedule_first_run_welcome(*failing.desk, [](const std::string&, const json&) -> json {
        throw std::runtime_error("settings unreadable");
    });
    EXPECT_TRUE(log_has("[Welcome] first-run card skipped (non-fatal): settings unreadable"));
}

TEST(StartUp, PowerRegistrationNeverStopsStartUp) {
    DeskRig rig(false);
    rig.fake.screensaver = true;
    rig.desk->monitor_power_source = []() -> std::optional<unsigned int> { throw std::runtime_error("no server"); };
    clear_log_ring();
    register_power_handling(*rig.desk);
    EXPECT_TRUE(rig.desk->_display_is_off);
    EXPECT_TRUE(log_has("[Overlay] Monitor-power registration failed (non-fatal): no server"));
}

namespace {

struct ProxyRig : DeskRig {
    InputProxy* proxy = nullptr;
    ProxyRig() {
        desk->_boot_fadein_done = true;
        desk->click_through_mode = false;
        desk->update_window_flags();
        desk->_update_ui_text();
        proxy = desk->_input_proxy;
    }
    void send(QEvent::Type type, QPoint host_local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint g = host->mapToGlobal(host_local);
        QMouseEvent e(type, QPointF(proxy->mapFromGlobal(g)), QPointF(g), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(proxy, &e);
    }
    void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void move(QPoint p, Qt::MouseButtons b = Qt::NoButton) { send(QEvent::MouseMove, p, Qt::NoButton, b); }
    void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
};

}  // namespace

TEST(InputProxy, HostButtonsPressHoverAndClickThroughTheProxy) {
    ProxyRig r;
    ASSERT_TRUE(r.proxy);
    int tabs = 0;
    QString last_tab;
    r.desk->hooks.switch_tab = [&](const QString& t) {
        ++tabs;
        last_tab = t;
    };
    int closes = 0;
    r.desk->hooks.force_close = [&] { ++closes; };
    const QPoint exit_centre = r.desk->btn_close->geometry().center();

    r.move(exit_centre);  // hover look from the style swap
    EXPECT_EQ(r.desk->btn_close->styleSheet(), chrome_styles().close_style_hover);
    r.move(QPoint(300, 300));
    EXPECT_EQ(r.desk->btn_close->styleSheet(), chrome_styles().close_style_normal);

    r.press(exit_centre);
    EXPECT_TRUE(r.desk->btn_close->isDown());
    EXPECT_FALSE(r.proxy->_drag_offset);
    r.move(QPoint(300, 300), Qt::LeftButton);  // off the button: raised, no drag, no hover
    EXPECT_FALSE(r.desk->btn_close->isDown());
    r.move(exit_centre, Qt::LeftButton);
    EXPECT_TRUE(r.desk->btn_close->isDown());
    r.release(exit_centre);
    EXPECT_EQ(closes, 0);  // clicked 50 ms after the release
    EXPECT_TRUE(wait_for([&] { return closes == 1; }));

    // A tab released up to 4 px outside its rectangle still clicks.
    const QRect tab = r.desk->btn_tab_extra->geometry();
    r.press(tab.center());
    r.release(QPoint(tab.right() + 4, tab.center().y()));
    EXPECT_TRUE(wait_for([&] { return tabs == 1; }));
    EXPECT_EQ(last_tab, "extra");
    r.press(tab.center());
    r.release(QPoint(tab.right() + 6, tab.center().y()));
    wait_ms(80);
    EXPECT_EQ(tabs, 1);

    // An action button released beside it only comes back up.
    r.press(exit_centre);
    r.release(exit_centre + QPoint(0, 40));
    wait_ms(80);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(r.desk->btn_close->isDown());
}

TEST(InputProxy, LorePanelsGetTheirPressesSlidersAndWheel) {
    ProxyRig r;
    auto* panel = new QFrame(r.host.get());
    panel->setGeometry(r.desk->border_frame->geometry());
    auto* button = new QPushButton("Read", panel);
    button->setGeometry(20, 20, 100, 30);
    auto* slider = new QSlider(Qt::Vertical, panel);
    slider->setGeometry(500, 100, 20, 400);
    slider->setRange(0, 100);
    struct WheelPanel : QFrame {
        int wheels = 0;
        using QFrame::QFrame;
        void wheelEvent(QWheelEvent* e) override {
            ++wheels;
            e->accept();
        }
    };
    r.desk->yellow_glass = panel;
    panel->show();
    r.desk->_update_border_frame();
    r.proxy->raise();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    const QPoint button_at = panel->mapTo(r.host.get(), button->geometry().center());
    r.press(button_at);  // a panel button fires on the press
    EXPECT_EQ(clicks, 1);
    r.release(button_at);
    EXPECT_FALSE(r.proxy->_drag_offset);

    const QPoint knob = panel->mapTo(r.host.get(), slider->geometry().center());
    r.press(knob);
    EXPECT_EQ(r.proxy->_captured_child.data(), slider);
    r.move(knob + QPoint(0, 150), Qt::LeftButton);
    r.release(knob + QPoint(0, 150));
    EXPECT_FALSE(r.proxy->_captured_child);
    EXPECT_NE(slider->value(), 50);

    // Text or empty panel space starts a window drag.
    r.press(panel->mapTo(r.host.get(), QPoint(300, 600)));
    EXPECT_TRUE(r.proxy->_drag_offset);
    r.release(panel->mapTo(r.host.get(), QPoint(300, 600)));

    // The wheel goes to the visible panel wherever it turns over the proxy.
    auto* wheel_panel = new WheelPanel(r.host.get());
    wheel_panel->setGeometry(r.desk->border_frame->geometry());
    r.desk->yellow_glass = wheel_panel;
    wheel_panel->show();
    r.proxy->raise();
    QWheelEvent wheel(QPointF(10, 5), QPointF(r.proxy->mapToGlobal(QPoint(10, 5))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(r.proxy, &wheel);
    EXPECT_EQ(wheel_panel->wheels, 1);
    wheel_panel->hide();
    panel->hide();
    QWheelEvent ignored(QPointF(10, 5), QPointF(r.proxy->mapToGlobal(QPoint(10, 5))), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(r.proxy, &ignored);
    EXPECT_EQ(wheel_panel->wheels, 1);
}

TEST(InputProxy, StaleButtonStateLeavesTheDragInert) {
    ProxyRig r;
    const QPoint start = r.host->pos();
    r.press(QPoint(300, 500));
    r.fake.button_down = false;  // the server says the button is up although Qt still lists it
    r.move(QPoint(400, 600), Qt::LeftButton);
    EXPECT_EQ(r.host->pos(), start);
    r.fake.button_down = true;
    r.move(QPoint(400, 600), Qt::LeftButton);
    EXPECT_EQ(r.host->pos(), start + QPoint(100, 100));
    r.fake.now += 0.2;  // released long after the last sample: no coast, saved at once
    r.release(QPoint(300, 500));
    EXPECT_FALSE(r.desk->_coasting);
    EXPECT_FALSE(r.proxy->_drag_offset);
    EXPECT_TRUE(r.desk->snap_timer->isActive());  // no docked configuration window
}

TEST(HitTest, OnlyTheBoxTakesInputInMoveMode) {
    DeskRig rig;
    auto& d = *rig.desk;
    rig.host->move(0, 0);
    EXPECT_FALSE(d.hit_test_passes_through(QPoint(5000, 5000)));  // click-through: base handling
    d.click_through_mode = false;
    EXPECT_FALSE(d.hit_test_passes_through(QPoint(599, 1029)));  // last column and row of the box
    EXPECT_TRUE(d.hit_test_passes_through(QPoint(600, 500)));
    EXPECT_TRUE(d.hit_test_passes_through(QPoint(300, 1030)));
    EXPECT_TRUE(d.hit_test_passes_through(QPoint(50, 10)));  // the tab band
}

// Moves handled after the button went up (queued behind a busy frame) are skipped; the release
// still ends the drag under the cursor, and the event times, not the late handling, decide the
// flick.
TEST(InputProxy, ReleaseAfterSkippedMovesEndsUnderTheCursorAndCoasts) {
    ProxyRig r;
    const QPoint start = r.host->pos();
    const QPoint g0 = r.host->mapToGlobal(QPoint(300, 500));
    auto send = [&](QEvent::Type type, int dx, Qt::MouseButton b, Qt::MouseButtons bs, quint64 stamp) {
        const QPoint g = g0 + QPoint(dx, 0);
        QMouseEvent e(type, QPointF(r.proxy->mapFromGlobal(g)), QPointF(g), b, bs, Qt::NoModifier);
        e.setTimestamp(stamp);
        QCoreApplication::sendEvent(r.proxy, &e);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton, 1000);
    send(QEvent::MouseMove, 10, Qt::NoButton, Qt::LeftButton, 1010);
    EXPECT_EQ(r.host->pos(), start + QPoint(10, 0));
    r.fake.now += 0.3;  // a slow frame: everything below is handled late
    r.fake.button_down = false;
    send(QEvent::MouseMove, 20, Qt::NoButton, Qt::LeftButton, 1020);
    EXPECT_EQ(r.host->pos(), start + QPoint(10, 0)) << "skipped: the button is already up";
    send(QEvent::MouseButtonRelease, 30, Qt::LeftButton, Qt::NoButton, 1030);
    EXPECT_EQ(r.host->pos(), start + QPoint(30, 0)) << "the release ends the drag under the cursor";
    EXPECT_TRUE(r.desk->_coasting) << "20 px in 20 ms by the event times: a flick";
}

// A drag and flick toward any edge stop while a fifth of the character's visible box (not of the
// mostly empty window) is still on the work area.
TEST(InputProxy, AFlickKeepsAFifthOfTheCharacterOnTheScreen) {
    const QRect visible(250, 500, 100, 300);  // window coordinates
    for (const QPoint push : {QPoint(3000, 0), QPoint(-3000, 0), QPoint(0, 3000), QPoint(0, -3000)}) {
        SCOPED_TRACE(testing::Message() << "toward " << push.x() << ", " << push.y());
        ProxyRig r;
        r.desk->hooks.visible_box = [&] { return std::optional<QRect>(visible); };
        const QPoint g0 = r.host->mapToGlobal(QPoint(300, 600));
        quint64 stamp = 1000;
        auto send = [&](QEvent::Type type, QPoint g, Qt::MouseButton b, Qt::MouseButtons bs) {
            QMouseEvent e(type, QPointF(r.proxy->mapFromGlobal(g)), QPointF(g), b, bs, Qt::NoModifier);
            e.setTimestamp(stamp);
            QCoreApplication::sendEvent(r.proxy, &e);
        };
        send(QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i) {
            stamp += 10;
            send(QEvent::MouseMove, g0 + push * i / 10, Qt::NoButton, Qt::LeftButton);
        }
        stamp += 5;
        send(QEvent::MouseButtonRelease, g0 + push, Qt::LeftButton, Qt::NoButton);
        ASSERT_TRUE(wait_for([&] { return !r.desk->_coasting; }, 10000));
        const QRect on_screen = visible.translated(r.host->pos()).intersected(QRect(0, 0, 1920, 1040));
        EXPECT_GE(on_screen.width(), visible.width() / 5) << "window at " << r.host->x() << ", " << r.host->y();
        EXPECT_GE(on_screen.height(), visible.height() / 5) << "window at " << r.host->x() << ", " << r.host->y();
    }
}
