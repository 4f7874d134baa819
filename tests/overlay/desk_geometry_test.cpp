// Placement arithmetic: screen clamps, saved positions, docking, snapping, coasting, layout.
#include <gtest/gtest.h>

#include "overlay/desk_geometry.h"

#include <cmath>
#include <limits>

using namespace osbn::overlay;

namespace {

ScreenSet two_monitors() {
    // Primary 1920x1080 with a 40 px taskbar, a second monitor to its right.
    ScreenSet s;
    s.full = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
    s.available = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 2560, 1440)};
    s.primary = 0;
    return s;
}

}  // namespace

TEST(ScreenClamp, KeepsAFifthOfTheBoxOnTheWorkArea) {
    const QRect work(0, 0, 1920, 1040);
    const QRect box(0, 30, 600, 1000);
    struct Case {
        QPoint in, out;
        bool cx, cy;
    } cases[] = {
        {{-560, 0}, {-480, 0}, true, false},       // hangs left: 120 px stay visible
        {{100, 900}, {100, 809}, false, true},     // too low: 1039 - 30 - 200
        {{1800, 0}, {1919 - 120, 0}, true, false}, // right edge is inclusive
        {{0, -1000}, {0, -830}, false, true},      // top: 200 rows stay
        {{-480, 0}, {-480, 0}, false, false},      // exactly a fifth: untouched
        {{200, 200}, {200, 200}, false, false},
    };
    for (const Case& c : cases) {
        const Clamped r = clamp_box_on_screen(c.in, box, work);
        EXPECT_EQ(r.pos, c.out) << c.in.x() << "," << c.in.y();
        EXPECT_EQ(r.x_corrected, c.cx);
        EXPECT_EQ(r.y_corrected, c.cy);
    }
}

TEST(PositionStore, DefaultCentresInThePrimaryWorkArea) {
    EXPECT_EQ(default_window_pos(QRect(0, 0, 1920, 1040), 600, 1032), QPoint(660, 4));
    // Larger than the work area: its corner.
    EXPECT_EQ(default_window_pos(QRect(10, 20, 800, 600), 1200, 2632), QPoint(10, 20));
}

TEST(PositionStore, SavedPositionOnAnyMonitorIsKept) {
    const ScreenSet s = two_monitors();
    const int w = 600, h = 1000;
    struct Case {
        QPoint p;
        bool usable;
    } cases[] = {
        {{100, 100}, true},
        {{-600, 0}, true},    // exactly A.left - WIN_WIDTH
        {{-601, 0}, false},
        {{0, 1039}, true},    // exactly A.bottom
        {{0, 1040}, false},
        {{100, -1000}, true}, // exactly A.top - WIN_HEIGHT
        {{100, -1001}, false},
        {{1920, 0}, true},    // past the primary's right edge, on the second monitor
        {{2500, 300}, true},  // well inside the second monitor
        {{5000, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saved_position_usable(c.p, s, w, h), c.usable) << c.p.x() << "," << c.p.y();
    }
    ScreenSet one = s;
    one.full.resize(1);
    one.available.resize(1);
    EXPECT_FALSE(saved_position_usable(QPoint(2500, 300), one, w, h));
}

TEST(PositionStore, SaveKeepsTheCentreReachable) {
    const ScreenSet s = two_monitors();
    // Centre on a screen: unchanged, even partly off the desktop.
    EXPECT_EQ(position_to_save(QPoint(-200, 100), QSize(600, 1032), s), QPoint(-200, 100));
    EXPECT_EQ(position_to_save(QPoint(3000, 100), QSize(600, 1032), s), QPoint(3000, 100));
    // Far past the right edge of everything: centre 100 px inside the primary work area.
    EXPECT_EQ(position_to_save(QPoint(9000, 100), QSize(600, 1032), s), QPoint(1919 - 300 - 100, 100));
}

TEST(ConfigDocking, SidesAndClamps) {
    const QRect work(0, 0, 1920, 1040);
    const QSize win(460, 620);
    struct Case {
        QRect box;
        bool on_right_in;
        bool on_right_out;
        QPoint target;
    } cases[] = {
        {{700, 100, 600, 800}, false, false, {230, 100}},    // left, 10 px gap
        {{700, 100, 600, 800}, true, true, {1310, 100}},     // right, 10 px gap
        {{100, 100, 600, 800}, false, true, {710, 100}},     // no room on the left: flips right
        {{1400, 100, 500, 800}, true, false, {930, 100}},    // no room on the right: flips left
        {{700, -50, 600, 800}, false, false, {230, 0}},      // box above the work area
        {{700, 900, 600, 800}, false, false, {230, 1039 - 620}},
        {{20, 100, 1880, 800}, false, true, {1910, 100}},    // neither fits: opposite side, unclamped
        {{20, 100, 1880, 800}, true, false, {0, 100}},       // on the left held at the edge
    };
    for (const Case& c : cases) {
        const ConfigDock d = config_dock(c.box, work, win, c.on_right_in);
        EXPECT_EQ(d.on_right, c.on_right_out) << c.box.x();
        EXPECT_EQ(d.target, c.target) << c.box.x();
    }
    // A window taller than the work area sits at its top; a 0 size counts as 460 x 620.
    EXPECT_EQ(config_dock(QRect(700, 500, 600, 800), work, QSize(460, 2000), false).target.y(), 0);
    EXPECT_EQ(config_dock(QRect(700, 100, 600, 800), work, QSize(0, 0), false).target, QPoint(230, 100));
}

TEST(DrawerDocking, FlushAgainstTheBox) {
    const QRect box(700, 130, 600, 1000);
    EXPECT_EQ(drawer_dock_rect(box, 187, false), QRect(1300, 130, 187, 1000));
    EXPECT_EQ(drawer_dock_rect(box, 187, true), QRect(513, 130, 187, 1000));
}

TEST(Snapping, DistancesTiesAndOccupiedSides) {
    double best = 0;
    // right_x 1310, left_x 230.
    EXPECT_EQ(snap_side(1310 + 199, 1310, 230, std::nullopt, 200, &best), Side::Right);
    EXPECT_DOUBLE_EQ(best, 199);
    EXPECT_EQ(snap_side(1310 + 200, 1310, 230, std::nullopt, 200, &best), std::nullopt);
    EXPECT_EQ(snap_side(770, 1310, 230, std::nullopt, 200), std::nullopt);  // 540 from both
    EXPECT_EQ(snap_side(770, 870, 670, std::nullopt, 200), Side::Right);    // tie goes right
    EXPECT_EQ(snap_side(1300, 1310, 230, Side::Right, 200, &best), std::nullopt);
    EXPECT_DOUBLE_EQ(best, 1070);
    EXPECT_EQ(snap_side(250, 1310, 230, Side::Left, 200, &best), std::nullopt);
    EXPECT_EQ(snap_side(250, 1310, 230, std::nullopt, 200), Side::Left);
    const QRect box(700, 100, 600, 800);
    EXPECT_EQ(occupied_side(1280, box), Side::Right);  // x >= box right - 20
    EXPECT_EQ(occupied_side(1279, box), std::nullopt);
    EXPECT_EQ(occupied_side(513, box), Side::Left);
}

TEST(Snapping, DrawerBorderFollowsProximity) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NE(drawer_border_style(0, 200, false).indexOf("rgba(0, 229, 255, 255)"), -1);
    EXPECT_NE(drawer_border_style(99, 200, false).indexOf("rgba(0, 229, 255, 203)"), -1);
    EXPECT_NE(drawer_border_style(0, 200, false).indexOf("border-left: none;"), -1);
    EXPECT_NE(drawer_border_style(0, 200, true).indexOf("border-right: none;"), -1);
    EXPECT_NE(drawer_border_style(0, 200, true).indexOf("border-top-left-radius: 8px"), -1);
    for (double dx : {100.0, 150.0, 250.0, inf}) {
        EXPECT_NE(drawer_border_style(dx, 200, false).indexOf("1px solid rgba(255, 140, 0, 150)"), -1) << dx;
    }
}

TEST(Coasting, ReleaseDecision) {
    EXPECT_FALSE(coast_start({80, 0}, 0.01));              // exactly the threshold
    EXPECT_TRUE(coast_start({80.01, 0}, 0.01));
    EXPECT_FALSE(coast_start({3000, 0}, 0.081));           // stale sample
    EXPECT_TRUE(coast_start({3000, 0}, 0.08));
    const auto capped = coast_start({10000, 0}, 0.0);
    ASSERT_TRUE(capped);
    EXPECT_DOUBLE_EQ(capped->x, 2400.0);                   // 6000 * 0.4, direction kept
    const auto diag = coast_start({6000, 8000}, 0.0);
    EXPECT_NEAR(diag->x, 0.4 * 3600, 1e-9);
    EXPECT_NEAR(diag->y, 0.4 * 4800, 1e-9);
}

TEST(Coasting, TicksDecayAndEnd) {
    Velocity v = *coast_start({10000, 0}, 0.0);
    auto step = coast_tick(v);
    ASSERT_TRUE(step);
    EXPECT_EQ(*step, QPoint(29, 0));  // 6000 * 0.4 * 0.78 * 0.016 = 29.95
    int ticks = 1, travelled = 29;
    while ((step = coast_tick(v))) {
        travelled += step->x();
        ++ticks;
    }
    EXPECT_GT(ticks, 5);
    EXPECT_LT(ticks, 30);
    EXPECT_GT(travelled, 80);
    // A slow flick ends at its first tick: 200 px/s gives a zero whole-pixel step.
    Velocity slow = *coast_start({200, 0}, 0.0);
    EXPECT_FALSE(coast_tick(slow));
}

TEST(Coasting, VelocitySamples) {
    const Velocity v = sample_velocity({100, 0}, QPoint(0, 0), QPoint(10, 5), 0.01);
    EXPECT_DOUBLE_EQ(v.x, 0.4 * 100 + 0.6 * 1000);
    EXPECT_DOUBLE_EQ(v.y, 0.6 * 500);
    const Velocity same = sample_velocity({100, 7}, QPoint(0, 0), QPoint(50, 50), 0.0009);
    EXPECT_DOUBLE_EQ(same.x, 100);
    EXPECT_DOUBLE_EQ(same.y, 7);
}

TEST(BoxLayout, Canvas600x1000) {
    const BoxLayout l = box_layout(600, 1000, 150);
    EXPECT_EQ(l.box, QRect(0, 30, 600, 1000));
    EXPECT_EQ(l.tab_hero, QRect(20, 1, 100, 30));
    EXPECT_EQ(l.tab_extra, QRect(123, 1, 100, 30));
    EXPECT_EQ(l.tab_codex, QRect(226, 1, 100, 30));
    EXPECT_EQ(l.stats_panel, QPoint(15, 45));
    EXPECT_EQ(l.logo, QPoint(435, 45));
    EXPECT_EQ(l.btn_chars, QRect(15, 856, 140, 35));
    EXPECT_EQ(l.btn_config, QRect(15, 897, 140, 35));
    EXPECT_EQ(l.btn_done, QRect(15, 938, 140, 35));
    EXPECT_EQ(l.btn_close, QRect(15, 979, 140, 35));
}

TEST(ContextMenu, PopupStaysOnTheWorkArea) {
    const QRect work(0, 0, 1920, 1040);
    const QSize popup(156, 174);
    EXPECT_EQ(popup_position(QPoint(500, 500), popup, work), QPoint(500, 326));  // above-right of the cursor
    EXPECT_EQ(popup_position(QPoint(500, 100), popup, work), QPoint(500, 0));    // would open 74 px above
    EXPECT_EQ(popup_position(QPoint(1900, 500), popup, work), QPoint(1920 - 156, 326));
    EXPECT_EQ(popup_position(QPoint(2500, 700), popup, QRect(1920, 0, 2560, 1440)), QPoint(2500, 526));
}
