// The overlay host as a user sees it: the translucent window, the layer set, the boot fade-in
// and pixels read back through the 2x supersampled framebuffer.
#include <gtest/gtest.h>

#include "base/log.h"
#include "host_fixture.h"
#include "overlay/overlay_desk.h"

using namespace osbn;
using namespace osbn::test;
using osbn::overlay::OverlayHost;

namespace {

Rgba at(const QImage& img, int x, int y) { return pixel_at(img, x, y); }

class HostDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        OverlayHost::quit_on_close = false;
        overlay::set_canvas(200, 300);
        write_asset_tree(small_character());
        osbn::clear_log_ring();
    }
    KindsScope kinds;
};

}  // namespace

TEST_F(HostDisplay, StartsTranslucentFadesInAndComposesThroughTheSupersampledFramebuffer) {
    ASSERT_TRUE(has_display());
    OverlayHost host;
    host.setWindowOpacity(0.0);
    host.show();
    ASSERT_TRUE(pump_until([&] { return host.isValid(); }));
    host._initial_boot = false;
    host.load_hunter_json();
    host._do_boot_fadein();

    // Window: canvas plus the strip, frameless, on top, a tool window, transparent for input.
    EXPECT_EQ(host.width(), 200);
    EXPECT_EQ(host.height(), 332);
    const Qt::WindowFlags f = host.windowFlags();
    EXPECT_TRUE(f.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(f.testFlag(Qt::Tool));
    EXPECT_TRUE(f.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(host.testAttribute(Qt::WA_TranslucentBackground));

    const std::string log = osbn::get_recent_log(250);
    EXPECT_NE(log.find("[Overlay] layer_renderers after init: ['shadows', 'cape', 'breathing', 'backhair']"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[GL Format] depth="), std::string::npos);
    EXPECT_NE(log.find("[SSAA] FBO ready: 400x600 (2x of 200x300)"), std::string::npos) << log;

    // The ramp takes 400 ms; opacity reads back in 1/255 steps.
    EXPECT_LT(host.windowOpacity(), 0.5);
    ASSERT_TRUE(pump_until([&] { return host._boot_fade_ramp_complete.value_or(false); }, 2000));
    EXPECT_NEAR(host.windowOpacity(), 1.0, 1.0 / 255);

    const QImage img = host.grabFramebuffer();
    save_artifact(img, "overlay_host_frame.png");
    ASSERT_EQ(img.height(), 332);
    // Canvas y runs up from the bottom of the window; image y runs down.
    auto canvas_px = [&](int x, int cy) { return at(img, x, 331 - cy); };
    const Rgba body = canvas_px(100, 75);
    EXPECT_EQ(body.r, 255);
    EXPECT_EQ(body.a, 255);
    EXPECT_EQ(canvas_px(20, 75).a, 0);    // beside the box
    EXPECT_EQ(canvas_px(100, 200).a, 0);  // above it
    // The half-transparent cape box: centre x 100 + 60, bottom 200, 40 x 40.
    const Rgba cape = canvas_px(160, 220);
    EXPECT_NEAR(cape.a, 64, 3);  // 0.5 source alpha blended over nothing
    EXPECT_NEAR(cape.b, 128, 3);
    EXPECT_EQ(cape.r, 0);
    // A 2x reduction averages the edge: a pixel column straddling the box edge is half covered.
    EXPECT_EQ(canvas_px(49, 75).a, 0);
    EXPECT_EQ(canvas_px(50, 75).a, 255);
}

TEST_F(HostDisplay, AFailingLayerIsReportedOnceAndTheFrameStillComposes) {
    OverlayHost host;
    ASSERT_TRUE(boot_host(host));
    auto* cape = dynamic_cast<ColorFillRenderer*>(host.layer_renderers.get("cape"));
    ASSERT_NE(cape, nullptr);
    cape->throw_in_draw = true;
    osbn::clear_log_ring();
    for (int i = 0; i < 5; ++i) host.grabFramebuffer();
    const QImage img = host.grabFramebuffer();
    EXPECT_GE(cape->draws, 5);
    EXPECT_EQ(at(img, 100, 331 - 75).r, 255);  // the body is still composed
    const std::string log = osbn::get_recent_log(250);
    size_t n = 0;
    for (size_t p = log.find("Layer cape failed in draw"); p != std::string::npos; p = log.find("Layer cape failed in draw", p + 1)) ++n;
    EXPECT_EQ(n, 1u) << log;
}

// While the display counts as off only the sound cues rest: the layers are advanced and drawn.
TEST_F(HostDisplay, WhileTheDisplayIsOffTheCharacterIsStillDrawn) {
    OverlayHost host;
    ASSERT_TRUE(boot_host(host));
    host.desk->_display_is_off = true;
    auto* cape = dynamic_cast<ColorFillRenderer*>(host.layer_renderers.get("cape"));
    ASSERT_NE(cape, nullptr);
    const int before = cape->draws;
    const QImage img = host.grabFramebuffer();
    EXPECT_GT(cape->draws, before);
    EXPECT_EQ(at(img, 100, 331 - 75).r, 255);
    EXPECT_EQ(at(img, 100, 331 - 75).a, 255);
}

// The character's visible box for the screen clamp: the body's drawn box, in window coordinates
// (the canvas lies below the strip above it): 100 x 150 at the bottom centre of 200 x 300.
TEST_F(HostDisplay, VisibleBoxIsTheBodysDrawnBox) {
    OverlayHost host;
    ASSERT_TRUE(boot_host(host));
    host.grabFramebuffer();
    EXPECT_EQ(host.desk->hooks.visible_box(), std::optional<QRect>(QRect(50, 32 + 150, 100, 150)));
    // Once a breathing body publishes where it drew, that box counts.
    host.anim_state->set("body_fx", 60.0);
    host.anim_state->set("body_fy", 100.5);
    host.anim_state->set("body_draw_w", 80.0);
    host.anim_state->set("body_draw_h", 120.0);
    EXPECT_EQ(host.desk->hooks.visible_box(), std::optional<QRect>(QRect(60, 32 + 100, 80, 120)));
}

TEST_F(HostDisplay, ALayerThatLeavesGlStateBehindIsNamedOnce) {
    OverlayHost host;
    ASSERT_TRUE(boot_host(host));
    host.check_layer_gl_state = true;
    osbn::clear_log_ring();
    for (int i = 0; i < 5; ++i) host.grabFramebuffer();
    const std::string log = osbn::get_recent_log(250);
    // The colour-fill doubles leave their blend function and program behind on purpose.
    for (const char* layer : {"breathing", "cape"}) {
        const std::string head = std::string("[Overlay] Layer ") + layer + " left GL state the frame does not expect: ";
        EXPECT_EQ(count_of(log, head), 1u) << log;
        EXPECT_NE(log.find(head + "blend function, program "), std::string::npos) << log;
    }
}
