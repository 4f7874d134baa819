// The bee's rotated composite read back from the window: a four-tap reduction of the
// supersampled frame turned clockwise about the wing pivots, transparent where it leaves the frame.
#include <gtest/gtest.h>

#include <cmath>

#include "base/log.h"
#include "host_fixture.h"

using namespace osbn;
using namespace osbn::test;
using osbn::overlay::OverlayHost;

namespace {

class HostComposite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(has_display());
        OverlayHost::quit_on_close = false;
        overlay::set_canvas(200, 300);
        write_asset_tree(small_character());
        osbn::clear_log_ring();
    }
    // One frame with the bee's composite at `angle`; canvas pixels, y up from the bottom.
    QImage frame(OverlayHost& host, const std::string& cid, double angle) {
        host.char_id = cid;
        host.body_facing = [angle](double) { return angle; };
        host.grabFramebuffer();
        return host.grabFramebuffer().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    // `cy` counts from the bottom, as GL does.
    static Rgba at(const QImage& img, int x, int cy) { return pixel_at(img, x, img.height() - 1 - cy); }
    KindsScope kinds;
};

}  // namespace

TEST_F(HostComposite, TurnsTheFrameClockwiseAboutTheWingPivotsInSquarePixels) {
    OverlayHost host;
    ASSERT_TRUE(boot_host(host));

    // Angle 0 gives the plain 2:1 reduction.
    const QImage plain = frame(host, "dunmarch", 0.0);
    const QImage still = frame(host, "korvel", 0.0);
    ASSERT_EQ(plain.size(), still.size());
    int worst = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width() * 4; ++x)
            worst = std::max(worst, std::abs(int(plain.constScanLine(y)[x]) - int(still.constScanLine(y)[x])));
    EXPECT_LE(worst, 2);
    EXPECT_EQ(test::count_of(osbn::get_recent_log(250), "[Rotate] composite-rotation blit ready"), 1u);

    // A quarter turn about the canvas centre (100, 150): the body box x 50..150, y 0..150 lands
    // at x -50..100, y 100..200 (clockwise, and as tall as the box was wide).
    const QImage quarter = frame(host, "korvel", M_PI / 2);
    save_artifact(quarter, "rotated_composite_quarter.png");
    struct Probe {
        int x, cy, alpha;
    } quarter_probes[] = {
        {60, 105, 255}, {90, 195, 255}, {5, 150, 255},  // inside the turned box
        {60, 95, 0},    {90, 205, 0},   {105, 150, 0},  // just outside it
        {100, 75, 0},                                   // where the box stood
    };
    for (const Probe& p : quarter_probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.cy));
        const Rgba c = at(quarter, p.x, p.cy);
        EXPECT_EQ(c.a, p.alpha);
        if (p.alpha) EXPECT_EQ(c.r, 255);
    }

    // A half turn about the wing pivots' midpoint, the box centre (100, 75) (pixel y from the
    // top: 225): the box turns onto itself, and what would come from below the frame is
    // transparent, not the edge colour.
    host.anim_state->set("wpiv_px_wing_upper_l", anim::Vec2{90.0, 225.0});
    host.anim_state->set("wpiv_px_wing_upper_r", anim::Vec2{110.0, 225.0});
    const QImage half = frame(host, "korvel", M_PI);
    save_artifact(half, "rotated_composite_half.png");
    EXPECT_EQ(at(half, 100, 75).a, 255);
    EXPECT_EQ(at(half, 60, 140).a, 255);
    EXPECT_EQ(at(half, 140, 10).a, 255);
    EXPECT_EQ(at(half, 100, 160).a, 0);  // from (100, -10): outside the frame
    EXPECT_EQ(at(half, 100, 170).a, 0);

    // Only one pivot: the canvas centre again.
    host.anim_state->set("wpiv_px_wing_upper_r", anim::AnimValue{});
    const QImage one = frame(host, "korvel", M_PI / 2);
    EXPECT_EQ(at(one, 60, 105).a, 255);
    EXPECT_EQ(at(one, 100, 75).a, 0);
}
