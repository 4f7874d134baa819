// Breath clock, walk signal, idle rock and body box numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "animations/body/body_motion.h"
#include "base/config_values.h"

using namespace osbn;
using namespace osbn::body;

namespace {
constexpr double PI = 3.14159265358979323846;
}

TEST(BodyParams, PvalTable) {
    EXPECT_DOUBLE_EQ(cfg::param(json{{"ui_key", "a"}, {"default", 2}}), 2.0);
    EXPECT_DOUBLE_EQ(cfg::param(json{{"ui_key", "a"}}, 0.7), 0.7);
    EXPECT_DOUBLE_EQ(cfg::param(json(nullptr), 0.5), 0.5);
    EXPECT_DOUBLE_EQ(cfg::param(json("3")), 3.0);
    EXPECT_DOUBLE_EQ(cfg::param(json(1.25)), 1.25);
    EXPECT_THROW(cfg::param(json("abc")), std::invalid_argument);
    EXPECT_THROW(cfg::param(json::array()), std::invalid_argument);
}

TEST(BodyParams, MasterScaleForms) {
    EXPECT_DOUBLE_EQ(cfg::master_scale(json::object()), 1.0);
    EXPECT_DOUBLE_EQ(cfg::master_scale(json{{"master_scale", json{{"ui_key", "s"}}}}), 1.0);
    EXPECT_DOUBLE_EQ(cfg::master_scale(json{{"master_scale", 1.25}}), 1.25);
    EXPECT_DOUBLE_EQ(cfg::master_scale(json{{"master_scale", json{{"default", 0.8}}}}), 0.8);
}

TEST(BreathClock, FirstUpdateStartsAtPhaseZero) {
    BreathClock c;
    BreathParams p;  // organic_amp 0.06, smooth 0.009
    const double t = 3.0;
    const double s = breath_update(c, p, t, true);
    EXPECT_DOUBLE_EQ(c.phase, 0.0);
    EXPECT_NEAR(s, -(1.0 + 0.009 * organic_target(t, 0.06)), 1e-12);
}

TEST(BreathClock, StepIsCappedAndMayRunBackwards) {
    BreathParams p;
    p.organic_amp = 0.0;
    BreathClock c;
    breath_update(c, p, 10.0, true);
    breath_update(c, p, 12.0, true);  // 2 s gap: only 0.1 s counts
    EXPECT_NEAR(c.phase, 0.1 / 4.2, 1e-12);
    breath_update(c, p, 11.95, true);  // backwards by 0.05 s
    EXPECT_NEAR(c.phase, 0.05 / 4.2, 1e-12);
    breath_update(c, p, 11.5, true);  // backwards by 0.45 s, wrapped
    EXPECT_NEAR(c.phase, 1.0 + 0.05 / 4.2 - 0.45 / 4.2, 1e-12);
}

TEST(BreathClock, ZeroPeriodUsesFloor) {
    BreathParams p;
    p.period_s = 0.0;
    p.organic_amp = 0.0;
    BreathClock c;
    breath_update(c, p, 0.0, true);
    breath_update(c, p, 0.0005, true);
    EXPECT_NEAR(c.phase, 0.5, 1e-9);
}

TEST(BreathClock, PeriodVariation) {
    for (double t : {0.0, 7.0, 33.3}) EXPECT_DOUBLE_EQ(modulated_period(4.2, 0.0, t), 4.2);
    EXPECT_NEAR(modulated_period(4.0, 0.1, 2.0), 4.0 * (1 + std::sin(0.52) * 0.1 + std::sin(2.04) * 0.05), 1e-12);
}

TEST(BreathClock, ShapeByInhaleRatio) {
    // Symmetric below 0.05: peak at half the cycle.
    EXPECT_NEAR(breath_shape(0.5, 0.04), 1.0, 1e-9);
    EXPECT_NEAR(breath_shape(0.0, 0.04), -1.0, 1e-9);
    // Rise over the ratio: +1 at x = r, clamped to 0.1 .. 0.9.
    struct Row { double ir, peak_x; } rows[] = {{0.05, 0.1}, {0.35, 0.35}, {0.95, 0.9}};
    for (auto r : rows) {
        EXPECT_NEAR(breath_shape(r.peak_x, r.ir), 1.0, 1e-9) << r.ir;
        EXPECT_LT(breath_shape(r.peak_x * 0.5, r.ir), 1.0);
    }
    // Without organic variation the symmetric wave is -cos(2 pi x).
    for (double x : {0.1, 0.3, 0.77}) EXPECT_NEAR(breath_shape(x, 0.0), -std::cos(6.2831853 * x), 1e-9);
}

TEST(BreathClock, ReadWithoutAdvanceRepeatsTheValue) {
    BreathClock c;
    BreathParams p;
    breath_update(c, p, 1.0, true);
    const double a = breath_update(c, p, 1.05, true);
    const double phase = c.phase, org = c.organic;
    const double b = breath_update(c, p, 1.05, false);
    EXPECT_DOUBLE_EQ(a, b);
    EXPECT_DOUBLE_EQ(c.phase, phase);
    EXPECT_DOUBLE_EQ(c.organic, org);
}

TEST(IdleRock, ThresholdPeriodAndScale) {
    EXPECT_FALSE(idle_rot_rad(1.0, 0.0005, 14.0, 1.0, 1.0).has_value());
    // Amplitude 0.3 deg at master scale 2: at most 0.6 deg.
    double peak = 0.0;
    for (int i = 0; i < 2000; ++i) peak = std::max(peak, std::fabs(*idle_rot_rad(i * 0.05, 0.3, 14.0, 1.0, 2.0)));
    EXPECT_LE(peak, 0.6 * PI / 180.0 + 1e-12);
    EXPECT_GT(peak, 0.5 * PI / 180.0);
    // A period under 1 s counts as 1 s.
    EXPECT_DOUBLE_EQ(*idle_rot_rad(0.3, 0.3, 0.2, 1.0, 1.0), *idle_rot_rad(0.3, 0.3, 1.0, 1.0, 1.0));
    const double tau = 0.3 * 2.0 * PI;
    EXPECT_NEAR(*idle_rot_rad(0.3, 0.3, 1.0, 1.0, 1.0),
                (0.7 * std::sin(tau) + 0.3 * std::sin(1.37 * tau + 1.1)) * 0.3 * PI / 180.0, 1e-12);
}

TEST(WalkSignal, LagsByLookBackWithoutInterpolation) {
    WalkHistory h;
    const double dt = 1.0 / 60.0;
    WalkInputs in{1.0, 1.0, std::nullopt};
    // Constant 1.0 from T = 5.0: lagged is 0.0 until the first sample is 0.08 s old.
    double t = 5.0;
    int frames_zero = 0;
    for (int i = 0; i < 20; ++i, t += dt) {
        const auto r = h.sample(t, 0.08, 0.2, in);
        if (t - 0.08 < 5.0) {
            EXPECT_EQ(r.lagged, 0.0);
            ++frames_zero;
        } else {
            EXPECT_EQ(r.lagged, 1.0) << t;
        }
        EXPECT_EQ(r.lagged_yaw, t - 0.2 < 5.0 ? 0.0 : 1.0);
    }
    EXPECT_EQ(frames_zero, 5);
}

TEST(WalkSignal, PassThroughGateAndCache) {
    WalkHistory h;
    auto r = h.sample(1.0, 0.0, 0.2, WalkInputs{0.5, 1.0, std::nullopt});
    EXPECT_EQ(r.lagged, 0.5);  // lag 0 passes the current value
    EXPECT_TRUE(h.has_sample_for(1.0));
    EXPECT_FALSE(h.has_sample_for(1.01));
    EXPECT_EQ(h.cached(), 0.5);
    EXPECT_EQ(h.size(), 1u);
    // Yaw lag within 0.001 of the lag takes the same value.
    WalkHistory h2;
    r = h2.sample(1.0, 0.1, 0.1005, WalkInputs{0.3, 1.0, std::nullopt});
    r = h2.sample(1.2, 0.1, 0.1005, WalkInputs{0.9, 1.0, std::nullopt});
    EXPECT_EQ(r.lagged, 0.3);
    EXPECT_EQ(r.lagged_yaw, 0.3);
    // walk_env 0 gates both to 0 while the history keeps filling.
    r = h2.sample(1.4, 0.1, 0.1005, WalkInputs{0.9, 1.0, 0.0});
    EXPECT_EQ(r.lagged, 0.0);
    EXPECT_EQ(r.lagged_yaw, 0.0);
    EXPECT_EQ(h2.size(), 3u);
}

TEST(WalkSignal, HistoryIsPruned) {
    WalkHistory h;
    for (int i = 0; i < 600; ++i) h.sample(i / 120.0, 0.08, 0.2, WalkInputs{1.0, 1.0, std::nullopt});
    EXPECT_LE(h.size(), 122u);
}

TEST(BodyBox, DisplayCropAndPitch) {
    json cfg = {{"display", {{"width", 500}, {"height", 1400}, {"offset_x", 10}, {"offset_y", -20}}}};
    Box b = display_box(cfg, 1200, 2600);
    EXPECT_DOUBLE_EQ(b.fx, 360.0);
    EXPECT_DOUBLE_EQ(b.fy, 1180.0);
    // Crop as large as the canvas: unchanged whatever x, y.
    Box c = crop_box(b, json{{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 99}, {"y", 77}}, false);
    EXPECT_DOUBLE_EQ(c.fx, b.fx);
    EXPECT_DOUBLE_EQ(c.w, 500.0);
    // Empty crop is ignored.
    c = crop_box(b, json::object(), false);
    EXPECT_DOUBLE_EQ(c.h, 1400.0);
    // Quarter crop: 250 x 700, 125 right, 350 below.
    json quarter = {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 1365}, {"y", 2048}, {"w", 1365}, {"h", 2048}};
    c = crop_box(b, quarter, false);
    EXPECT_DOUBLE_EQ(c.w, 250.0);
    EXPECT_DOUBLE_EQ(c.h, 700.0);
    EXPECT_DOUBLE_EQ(c.fx, b.fx + 125.0);
    EXPECT_DOUBLE_EQ(c.fy, b.fy + 350.0);
    // A canvas of size 0 cannot place a crop: the box stays whole instead of dividing by zero.
    c = crop_box(b, json{{"canvas_w", 0}, {"w", 10}}, false);
    EXPECT_DOUBLE_EQ(c.w, 500.0);

    // Pitch: -1 with up amount 1 stretches 1400 -> 1470 and raises the top 35 px.
    Box p = b;
    apply_pitch(p, -1.0, json{{"pitch_amount", 1.0}});
    EXPECT_DOUBLE_EQ(p.h, 1470.0);
    EXPECT_DOUBLE_EQ(p.fy, b.fy - 35.0);
    p = b;
    apply_pitch(p, 1.0, json{{"pitch_amount", 1.0}, {"pitch_down_amount", 1.0}});
    EXPECT_DOUBLE_EQ(p.h, 1330.0);
    EXPECT_DOUBLE_EQ(p.fy, b.fy + 35.0);
    p = b;
    apply_pitch(p, 1.0, json{{"pitch_amount", 1.0}});  // down amount 0: nothing
    EXPECT_DOUBLE_EQ(p.h, 1400.0);
    apply_pitch(p, 1.0, json{{"pitch_amount", 0.0}, {"pitch_down_amount", 1.0}});
    EXPECT_DOUBLE_EQ(p.h, 1400.0);
}
