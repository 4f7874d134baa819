// The body and the feet read their settings once per configuration revision: not again while
// it stands, again on the next frame after an edit in place that bumps it, while the frame's
// one-frame `display` lift shows without one.
#include <gtest/gtest.h>

#include <memory>

#include "animations/body/breathing_uv.h"
#include "animations/body/feet_uv.h"
#include "base/config_values.h"

using namespace osbn;
using namespace osbn::anim;

namespace {

json rig_cfg() {
    json crop_body = {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 1365}, {"y", 1800}, {"w", 1600}, {"h", 3000}};
    json crop_feet = {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 1365}, {"y", 3700}, {"w", 1200}, {"h", 700}};
    return json{{"master_scale", {{"ui_key", "master_scale"}, {"default", 1.0}}},
                {"display", {{"width", 500}, {"height", 1400}, {"offset_x", 0}, {"offset_y", 0}}},
                {"effects",
                 {{"breathing",
                   {{"enabled", true},
                    {"crop", crop_body},
                    {"params", {{"walk_body_shift_px", 4.0}, {"rot_pivot_offset_y", 12.0}}}}},
                  {"feet", {{"enabled", true}, {"crop", crop_feet}, {"params", {{"pad_top_px", 6.0}}}}}}}};
}

struct Rig {
    std::shared_ptr<json> cfg = std::make_shared<json>(rig_cfg());
    std::shared_ptr<BreathingUVRenderer> body;
    std::shared_ptr<FeetUVRenderer> feet;
    double t = 0.0;
    Rig() {
        RendererArgs a;
        a.hunter_dir = "/nonexistent";
        body = std::make_shared<BreathingUVRenderer>(a);
        feet = std::make_shared<FeetUVRenderer>(a);
        body->set_hunter_cfg(cfg);
        feet->set_hunter_cfg(cfg);
        feet->anim_state = body->anim_state;
        body->anim_state->set("walk_active", 1.0);
        body->anim_state->set("walk_step_signal", 1.0);
        body->anim_state->set("walk_env", 1.0);
    }
    void frame() {
        t += 1.0 / 90.0;
        body->pre_draw(t);
        body->publish_body_geom(t);
        feet->pre_draw(t);
    }
    double num(const char* key) const { return body->anim_state->number(key); }
    double pivot_y() const { return body->anim_state->pair("body_idle_rot_pivot_px")[1]; }
};

}  // namespace

TEST(BodySettings, ReadOncePerRevisionAndEditsInPlaceShowOnTheNextFrame) {
    Rig r;
    for (int i = 0; i < 120; ++i) r.frame();  // the walk signal settles at 1
    EXPECT_EQ(r.body->settings_reads(), 1u);
    EXPECT_EQ(r.feet->settings_reads(), 1u);
    const double fx0 = r.num("body_fx");
    const double pivot0 = r.pivot_y();

    // An edit in place without a new revision is not seen: the settings stand.
    (*r.cfg)["effects"]["breathing"]["params"]["walk_body_shift_px"] = 24.0;
    r.frame();
    EXPECT_DOUBLE_EQ(r.num("body_fx"), fx0);

    // Announced, it shows on the very next frame, for the body and the feet alike.
    (*r.cfg)["effects"]["breathing"]["params"]["rot_pivot_offset_y"] = 40.0;
    cfg::bump_revision();
    r.frame();
    EXPECT_NEAR(r.num("body_fx") - fx0, 20.0, 1e-6);  // walk shift 24 instead of 4, signal 1
    EXPECT_NEAR(r.pivot_y() - pivot0, -28.0, 1e-6);    // the feet's ground line pivot, lifted by 40 - 12
    EXPECT_EQ(r.body->settings_reads(), 2u);
    EXPECT_EQ(r.feet->settings_reads(), 2u);

    // The frame's one-frame display lift is read where it is used, with no revision at all.
    const double fx1 = r.num("body_fx");
    (*r.cfg)["display"]["offset_x"] = 30.0;
    r.frame();
    EXPECT_NEAR(r.num("body_fx") - fx1, 30.0, 1e-6);
    (*r.cfg)["display"]["offset_x"] = 0.0;
    r.frame();
    EXPECT_NEAR(r.num("body_fx"), fx1, 1e-6);
    EXPECT_EQ(r.body->settings_reads(), 2u);

    // A new configuration object is read on its first use.
    auto next = std::make_shared<json>(*r.cfg);
    (*next)["effects"]["breathing"]["params"]["walk_body_shift_px"] = 4.0;
    r.body->set_hunter_cfg(next);
    r.frame();
    EXPECT_NEAR(r.num("body_fx"), fx0, 1e-6);
    EXPECT_EQ(r.body->settings_reads(), 3u);
}

// A setting that cannot be read fails the operation that uses it on every frame, as a per-frame
// read did, while the other settings keep working.
TEST(BodySettings, AnUnreadableSettingFailsWhereItIsUsed) {
    Rig r;
    r.frame();
    (*r.cfg)["effects"]["breathing"]["params"]["walk_drift_radius_px"] = "wide";
    cfg::bump_revision();
    EXPECT_NO_THROW(r.body->pre_draw(1.0));  // the breath clock does not use it
    EXPECT_THROW(r.body->publish_body_geom(1.0), cfg::ValueError);
    EXPECT_THROW(r.body->publish_body_geom(1.1), cfg::ValueError);
    EXPECT_EQ(r.body->settings_reads(), 2u);
    (*r.cfg)["effects"]["breathing"]["params"]["walk_drift_radius_px"] = "2.5";  // number text reads
    cfg::bump_revision();
    EXPECT_NO_THROW(r.body->publish_body_geom(1.2));
}
