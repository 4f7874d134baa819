// Feet placement, pivot and breath uniforms; mask detection of the texture loader.
#include <gtest/gtest.h>

#include "animations/body/body_gl.h"
#include "animations/body/feet_geometry.h"

using namespace osbn;
using namespace osbn::body;

namespace {
json feet_cfg() {
    return json{{"display", {{"width", 500}, {"height", 1400}, {"offset_x", 0}, {"offset_y", 0}}},
                {"effects",
                 {{"feet",
                   {{"enabled", true},
                    {"crop", {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 1365}, {"y", 3800}, {"w", 1000}, {"h", 400}}}}}}}};
}
}  // namespace

TEST(FeetGeometry, CropPlacementAndPivot) {
    const json cfg = feet_cfg();
    const auto g = feet_geometry(cfg, 1000, 1600, std::nullopt, std::nullopt);
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->fx, 250 + (1365.0 - 500) / 2730 * 500, 1e-9);
    EXPECT_NEAR(g->fx, 408.42, 0.01);
    EXPECT_NEAR(g->fy, 1430.47, 0.01);
    EXPECT_NEAR(g->w, 183.15, 0.01);
    EXPECT_NEAR(g->h, 136.72, 0.01);
    const auto piv = feet_pivot(cfg, *g);
    EXPECT_NEAR(piv.first, 500.0, 1e-9);
    EXPECT_NEAR(piv.second, 1567.19, 0.01);
}

TEST(FeetGeometry, AbsentOrDisabled) {
    json cfg = feet_cfg();
    cfg["effects"]["feet"]["enabled"] = false;
    EXPECT_FALSE(feet_geometry(cfg, 1000, 1600, std::nullopt, std::nullopt));
    cfg["effects"].erase("feet");
    EXPECT_FALSE(feet_geometry(cfg, 1000, 1600, std::nullopt, std::nullopt));
}

TEST(FeetGeometry, NoCropIsTheWholeBoxAndFullCropIgnoresCentre) {
    json cfg = feet_cfg();
    cfg["effects"]["feet"].erase("crop");
    auto g = feet_geometry(cfg, 1000, 1600, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(g->fx, 250.0);
    EXPECT_DOUBLE_EQ(g->fy, 200.0);
    EXPECT_DOUBLE_EQ(g->w, 500.0);
    cfg["effects"]["feet"]["crop"] = {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 10}, {"y", 10}, {"w", 2730}, {"h", 4096}};
    g = feet_geometry(cfg, 1000, 1600, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(g->fx, 250.0);
    EXPECT_DOUBLE_EQ(g->h, 1400.0);
}

TEST(FeetGeometry, FollowsTheBodyOnlyWithBothKeys) {
    json cfg = feet_cfg();
    const auto base = *feet_geometry(cfg, 1000, 1600, std::nullopt, std::nullopt);
    // Body natural position without a body crop: (250, 200).
    auto g = *feet_geometry(cfg, 1000, 1600, 270.0, 206.0);
    EXPECT_NEAR(g.fx - base.fx, 20.0, 1e-9);
    EXPECT_NEAR(g.fy - base.fy, 6.0, 1e-9);
    EXPECT_DOUBLE_EQ(g.w, base.w);
    g = *feet_geometry(cfg, 1000, 1600, 270.0, std::nullopt);
    EXPECT_DOUBLE_EQ(g.fx, base.fx);
    // With a body crop, the natural body position includes the crop offset.
    cfg["effects"]["breathing"] = {{"crop", {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 1365}, {"y", 2048}, {"w", 1365}, {"h", 2048}}}};
    g = *feet_geometry(cfg, 1000, 1600, 250.0 + 125.0, 200.0 + 350.0);
    EXPECT_NEAR(g.fx, base.fx, 1e-9);
    EXPECT_NEAR(g.fy, base.fy, 1e-9);
}

TEST(FeetGeometry, HeadroomAtMasterScale) {
    json cfg = feet_cfg();
    cfg["master_scale"] = 2.0;
    cfg["effects"]["feet"]["params"] = {{"pad_top_px", json{{"default", 10}}}};
    const auto base_cfg = feet_cfg();
    const auto base = *feet_geometry(base_cfg, 1000, 1600, std::nullopt, std::nullopt);
    const auto g = *feet_geometry(cfg, 1000, 1600, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(g.fy, base.fy - 20.0);
    EXPECT_DOUBLE_EQ(g.h, base.h + 20.0);
    EXPECT_DOUBLE_EQ(feet_pad_top_px(cfg), 20.0);
    // The ground line (and so the pivot) does not move.
    EXPECT_DOUBLE_EQ(feet_pivot(cfg, g).second, feet_pivot(base_cfg, base).second);
}

TEST(FeetGeometry, BreathUniforms) {
    json cfg = feet_cfg();
    cfg["master_scale"] = 1.5;
    cfg["effects"]["breathing"] = {{"crop", {{"h", 2000}}}, {"params", {{"amplitude", 1.0}, {"upper_weight", 0.4}}}};
    cfg["effects"]["feet"]["crop"]["h"] = 500;
    auto u = feet_breath_uniforms(cfg, 0.25);
    EXPECT_DOUBLE_EQ(u.signed_breath, 0.25);
    EXPECT_DOUBLE_EQ(u.amp, 6.0);
    EXPECT_DOUBLE_EQ(u.upper, 0.4);
    EXPECT_DOUBLE_EQ(u.lr, 0.0);
    cfg["effects"]["feet"]["params"] = {{"amplitude", 0.5}};
    u = feet_breath_uniforms(cfg, 0.0);
    EXPECT_DOUBLE_EQ(u.amp, 0.5 * 1.5 * 4.0);
    cfg["effects"]["breathing"]["crop"]["h"] = 0;  // no rescale
    u = feet_breath_uniforms(cfg, 0.0);
    EXPECT_DOUBLE_EQ(u.amp, 0.75);
    // Neither level holds the keys: 1.6, 0, 0.
    u = feet_breath_uniforms(json::object(), 0.0);
    EXPECT_DOUBLE_EQ(u.amp, 1.6);
}

TEST(TextureLoader, MaskIsDecidedByTheFileNameOnly) {
    struct Row { const char* path; bool mask; } rows[] = {
        {"animations/dunmarch/effects/breathing_uv/body_mask.png", true},
        {"x/Feet_MASK.png", true},
        {"C:\\chars\\dunmarch\\BodyMask.PNG", true},
        // A folder named after masks does not make a picture a mask.
        {"animations/dunmarch/masks/body.png", false},
        {"animations/dunmarch/textures/body.png", false},
    };
    for (const auto& r : rows) EXPECT_EQ(is_mask_path(r.path), r.mask) << r.path;
}

TEST(TextureLoader, PixelBlockIsPackedStraightRgba) {
    QImage one(1, 1, QImage::Format_ARGB32);
    one.setPixelColor(0, 0, QColor(10, 20, 30, 128));
    auto b = qimage_to_rgba_bytes(one);
    ASSERT_EQ(b.bytes.size(), 4);
    EXPECT_EQ(b.w, 1);
    EXPECT_EQ(uchar(b.bytes[0]), 10);
    EXPECT_EQ(uchar(b.bytes[3]), 128);
    QImage odd(3, 2, QImage::Format_RGB32);
    odd.fill(Qt::red);
    odd.setPixelColor(0, 1, Qt::blue);
    b = qimage_to_rgba_bytes(odd);
    ASSERT_EQ(b.bytes.size(), 3 * 2 * 4);
    EXPECT_EQ(uchar(b.bytes[12 + 2]), 255);  // second row starts right after 12 bytes: blue
    EXPECT_EQ(uchar(b.bytes[0]), 255);        // top row first: red
}
