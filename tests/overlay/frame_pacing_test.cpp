// The frame tick's state machine on a fake clock, a fake window and a fake animation state.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "base/log.h"
#include "overlay/frame_pacing.h"

using namespace osbn;

namespace {

struct Rig {
    double now = 100.0;
    std::map<std::string, double> state;
    std::pair<int, int> win{50, 60};
    std::vector<int> delays;
    std::vector<std::string> calls;
    std::vector<std::pair<int, int>> moves;
    bool fail_reload = false;
    std::unique_ptr<FramePacer> pacer;

    Rig() {
        FramePacer::Hooks h;
        h.clock = [this] { return now; };
        h.read_number = [this](const std::string& k, double d) {
            auto it = state.find(k);
            return it == state.end() ? d : it->second;
        };
        h.write_number = [this](const std::string& k, double v) { state[k] = v; };
        h.window_pos = [this] { return win; };
        h.window_size = [] { return std::pair<int, int>{200, 400}; };
        h.move_window = [this](int x, int y) {
            moves.emplace_back(x, y);
            win = {x, y};
        };
        h.cursor_pos = [] { return std::pair<double, double>{7.0, 8.0}; };
        h.spawn_plus_one = [this] { calls.push_back("plus_one"); };
        h.scale_transition = [this] { calls.push_back("scale_transition"); };
        h.reload_worker = [this](const std::string& r) {
            calls.push_back("reload:" + r);
            if (fail_reload) throw std::runtime_error("worker gone");
        };
        h.reload_audible_worker = [this](const std::string& r) { calls.push_back("audible:" + r); };
        h.apply_current_scale_skip_canvas = [this] { calls.push_back("apply_scale"); };
        h.repaint = [this] { calls.push_back("repaint"); };
        h.rearm = [this](int ms) { delays.push_back(ms); };
        pacer = std::make_unique<FramePacer>(h);
    }
    void tick(double dt) {
        now += dt;
        pacer->tick();
    }
    int count(const std::string& c) const { return int(std::count(calls.begin(), calls.end(), c)); }
};

}  // namespace

TEST(FramePacing, StartsAt60ThenMovementGives90For35StillTicks) {
    Rig r;
    r.tick(0.0);
    EXPECT_EQ(r.pacer->idle_frames(), 1000);  // substitute 999 + 1, no previous position
    EXPECT_EQ(r.pacer->target_fps(), 60.0);
    r.win.first += 1;  // one pixel
    r.tick(1 / 60.0);
    EXPECT_EQ(r.pacer->target_fps(), 90.0);
    for (int i = 0; i < 35; ++i) {
        r.tick(1 / 90.0);
        EXPECT_EQ(r.pacer->target_fps(), 90.0) << i;
    }
    r.tick(1 / 90.0);  // 36th still tick
    EXPECT_EQ(r.pacer->target_fps(), 60.0);
    EXPECT_DOUBLE_EQ(r.pacer->frame_period(), 1 / 60.0);
}

TEST(FramePacing, FlyingOrLandedGives120AndTurningCountsAsMovement) {
    Rig r;
    r.tick(0.0);
    r.state["summon_landed"] = 0.5;  // >= counts
    r.tick(0.01);
    EXPECT_EQ(r.pacer->target_fps(), 120.0);
    r.state.clear();
    r.state["wing_lift_frac"] = 0.15;
    r.tick(0.01);
    EXPECT_EQ(r.pacer->target_fps(), 120.0);
    r.state.clear();
    r.tick(0.01);
    EXPECT_EQ(r.pacer->target_fps(), 60.0);  // idle count ran on during flight
    r.state["body_turn_rate"] = -0.06;
    r.tick(0.01);
    EXPECT_EQ(r.pacer->target_fps(), 90.0);
    // A hero without the bee's keys never reaches 120.
    Rig hero;
    for (int i = 0; i < 50; ++i) {
        hero.win.first += i % 2;
        hero.tick(0.01);
        EXPECT_NE(hero.pacer->target_fps(), 120.0);
    }
}

TEST(FramePacing, DeadlineGridLateTicksAndResync) {
    Rig r;
    const double t0 = r.now;
    r.pacer->reset_deadline();  // deadline = now
    r.tick(0.0);                // 60 fps, period 1/60
    const double p = 1 / 60.0;
    EXPECT_NEAR(r.pacer->next_frame_time(), t0 + p, 1e-12);
    EXPECT_EQ(r.delays.back(), 16);
    // 1.5 periods late keeps the grid: delay 0.
    r.now = t0 + p + 1.5 * p;
    r.pacer->tick();
    EXPECT_NEAR(r.pacer->next_frame_time(), t0 + 2 * p, 1e-12);
    EXPECT_EQ(r.delays.back(), 0);
    // 2.5 periods late resynchronises: next = now + one period.
    r.now = t0 + 2 * p + 2.5 * p;
    r.pacer->tick();
    EXPECT_NEAR(r.pacer->next_frame_time(), r.now + p, 1e-12);
    EXPECT_EQ(r.delays.back(), 16);
}

TEST(FramePacing, WakeGapReloadsAudioAtMostEveryTenSeconds) {
    Rig r;
    log_err("");  // make sure the log is initialised
    r.tick(0.0);
    r.pacer->display_is_off = true;
    r.tick(15.0);  // exactly 15 s: no wake
    EXPECT_EQ(r.count("audible:wake-detect"), 0);
    EXPECT_TRUE(r.pacer->display_is_off);
    r.tick(20.0);
    EXPECT_EQ(r.count("reload:wake-detect gap=20.0s"), 1);
    EXPECT_EQ(r.count("audible:wake-detect"), 1);
    EXPECT_FALSE(r.pacer->display_is_off);
    const double reload_at = r.now;
    EXPECT_DOUBLE_EQ(r.pacer->last_audio_reload_time(), reload_at);
    r.tick(5.0);  // a short gap after the reload: nothing, but the stamp advances
    EXPECT_EQ(r.count("audible:wake-detect"), 1);
    EXPECT_DOUBLE_EQ(*r.pacer->last_frame_real_time(), r.now);
}

TEST(FramePacing, WakeReloadFailureIsLoggedAndTheTickGoesOn) {
    Rig r;
    r.fail_reload = true;
    r.tick(0.0);
    ConsoleCapture cap;
    r.tick(30.0);
    EXPECT_NE(cap.out().find("[Overlay] Audio reload on wake-detect failed (non-fatal): worker gone"), std::string::npos);
    EXPECT_NE(cap.out().find("[Overlay] Detected wake from suspension (30.0s gap)"), std::string::npos);
    EXPECT_EQ(r.count("repaint"), 2);
    EXPECT_EQ(r.delays.size(), 2u);
}

TEST(FramePacing, ScaleTransitionWaitsForSwapLocks) {
    Rig r;
    r.pacer->scale.current_master_scale = 1.0;
    r.pacer->scale.target_master_scale = 1.5;
    r.pacer->scale.swap_in_progress = true;
    r.tick(0.01);
    EXPECT_EQ(r.count("scale_transition"), 0);
    r.pacer->scale.swap_in_progress = false;
    r.pacer->scale.post_swap_pending = true;
    r.tick(0.01);
    EXPECT_EQ(r.count("scale_transition"), 0);
    r.pacer->scale.post_swap_pending = false;
    r.tick(0.01);
    EXPECT_EQ(r.count("scale_transition"), 1);
    EXPECT_EQ(*r.pacer->scale.current_master_scale, 1.5);
    r.tick(0.01);  // equal now: nothing more
    EXPECT_EQ(r.count("scale_transition"), 1);
}

TEST(FramePacing, PlusOneHandOffAndPositions) {
    Rig r;
    r.pacer->plus_one_pending = true;
    r.tick(0.01);
    EXPECT_EQ(r.count("plus_one"), 1);
    EXPECT_FALSE(r.pacer->plus_one_pending.load());
    EXPECT_EQ(r.state["win_x"], 50.0);
    EXPECT_EQ(r.state["win_y"], 60.0);
    EXPECT_EQ(r.state["cursor_x"], 7.0);
    EXPECT_EQ(r.state["cursor_y"], 8.0);
}

TEST(FramePacing, NectarEasingUsesOnePeriodForLongGaps) {
    Rig r;
    r.state["summon_landed"] = 1.0;  // 120 fps
    r.tick(0.0);
    r.state["summon_active"] = 0.5;  // exactly 0.5 does not ease
    r.pacer->scale.nectar_scale_mul = 0.5;
    r.tick(0.2);
    EXPECT_EQ(*r.pacer->scale.nectar_scale_render, 0.5);
    EXPECT_EQ(r.count("apply_scale"), 0);
    r.state["summon_active"] = 1.0;
    r.pacer->scale.nectar_scale_render = 1.0;
    r.tick(0.2);  // gap 0.2 s: dt = 1/120, factor ~0.417
    const double f = (1 / 120.0) / 0.02;
    EXPECT_NEAR(*r.pacer->scale.nectar_scale_render, 1.0 + (0.5 - 1.0) * f, 1e-12);
    EXPECT_EQ(r.count("apply_scale"), 1);
    r.pacer->scale.nectar_scale_mul = *r.pacer->scale.nectar_scale_render;  // target reached
    r.tick(0.008);
    EXPECT_EQ(r.count("apply_scale"), 1);  // moved by no more than 0.0001
}

TEST(FramePacing, DescentGlideCentresOnTargetThenEases) {
    Rig r;
    r.pacer->desc_move_active = true;
    r.pacer->desc_move_target = std::pair<double, double>{1000.0, 800.0};
    r.tick(0.01);
    ASSERT_FALSE(r.moves.empty());
    EXPECT_EQ(r.moves.back(), (std::pair<int, int>{900, 600}));  // centre exactly on the target
    r.pacer->desc_move_target = std::pair<double, double>{1100.0, 800.0};
    r.tick(0.2);  // dt = 1/60 at 60 fps... idle count? window moved so 90 fps
    const double e = std::min(1.0, (1 / 90.0) / 0.012);
    EXPECT_NEAR(r.pacer->desc_move_disp->first, 1000.0 + 100.0 * e, 1e-9);
    r.pacer->desc_move_target = std::pair<double, double>{1200.0, 800.0};
    r.tick(0.04);  // short gap: factor 1.0, lands at once
    EXPECT_DOUBLE_EQ(r.pacer->desc_move_disp->first, 1200.0);
    r.pacer->desc_move_active = false;
    r.tick(0.01);
    EXPECT_FALSE(r.pacer->desc_move_disp.has_value());
}

TEST(FramePacing, EfficientPauseRepaintsWithoutRearm) {
    Rig r;
    r.pacer->efficient_paused = true;
    r.tick(0.01);
    EXPECT_EQ(r.count("repaint"), 1);
    EXPECT_TRUE(r.delays.empty());
}

TEST(FramePacing, AFailingStepStillRearmsWithAPeriodAndLogsOnce) {
    Rig r;
    r.pacer->hooks().spawn_plus_one = [] { throw std::runtime_error("no reward window"); };
    ConsoleCapture cap;
    for (int i = 0; i < 5; ++i) {
        r.pacer->plus_one_pending = true;
        r.tick(0.011);
    }
    ASSERT_EQ(r.delays.size(), 5u);
    for (int d : r.delays) EXPECT_EQ(d, 11);  // one period at 90 fps, never 0
    const std::string out = cap.out();
    const auto first = out.find("no reward window");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find("no reward window", first + 1), std::string::npos);
}

TEST(FramePacing, RealTimerIsPreciseAndRepeating) {
    FramePacer::Hooks h;
    FramePacer p(h);
    EXPECT_EQ(p.timer().timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(p.timer().isSingleShot());
    EXPECT_EQ(p.target_fps(), 90.0);
}
