// The body and feet renderers drawn for real (Mesa's software GL) and read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <memory>

#include "animations/body/body_gl.h"
#include "animations/body/breathing_uv.h"
#include "animations/body/feet_uv.h"
#include "animations/general/gl_util.h"
#include "animations/general/texture_utils.h"
#include "base/log.h"
#include "support/gl_fixture.h"
#include "support/test_support.h"

using namespace osbn;
using namespace osbn::anim;

namespace {

constexpr int VW = 400, VH = 600;

void write_png(const QString& path, int w, int h, QColor c) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(w, h, QImage::Format_RGBA8888);
    img.fill(c);
    ASSERT_TRUE(img.save(path)) << path.toStdString();
}

struct Gl : test::GlFixture {
    Gl() : GlFixture(VW, VH) {}
};

QColor px(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// A character folder with a red body, a black (still) body mask, blue feet and a feet mask.
QString make_char(const QString& name) {
    const QString dir = test::fresh_dir(name);
    write_png(dir + "/textures/body.png", 64, 128, QColor(255, 0, 0, 255));
    write_png(dir + "/textures/body_b.png", 64, 128, QColor(0, 255, 0, 255));
    write_png(dir + "/effects/breathing_uv/body_mask.png", 64, 128, QColor(0, 0, 0, 255));
    write_png(dir + "/textures/feet.png", 32, 16, QColor(0, 0, 255, 255));
    write_png(dir + "/effects/feet_uv/feet_mask.png", 32, 16, QColor(0, 0, 0, 255));
    return dir;
}

json body_cfg() {
    return json{{"display", {{"width", 200}, {"height", 400}, {"offset_x", 0}, {"offset_y", 0}}},
                {"layers", {{"body", {{"file", "textures/body.png"}}}}},
                {"effects",
                 {{"breathing", {{"enabled", true}, {"params", {{"idle_rot_deg", 0.0}, {"left_right_bias", 0.0}}}}},
                  {"feet",
                   {{"enabled", true},
                    {"texture", "feet.png"},
                    {"mask", "feet_mask.png"},
                    {"asset_root", "effects/feet_uv"},
                    // bottom eighth of the canvas, full width
                    {"crop", {{"canvas_w", 2730}, {"canvas_h", 4096}, {"x", 1365}, {"y", 3584}, {"w", 2730}, {"h", 1024}}}}}}}};
}

std::shared_ptr<BreathingUVRenderer> make_body(const QString& dir, const json& cfg) {
    RendererArgs a;
    a.hunter_dir = dir.toStdString();
    a.viewport_w = VW;
    a.viewport_h = VH;
    auto r = std::make_shared<BreathingUVRenderer>(a);
    r->set_hunter_cfg(std::make_shared<json>(cfg));
    return r;
}

std::shared_ptr<FeetUVRenderer> make_feet(const QString& dir, const json& cfg, AnimStatePtr st) {
    RendererArgs a;
    a.hunter_dir = dir.toStdString();
    a.viewport_w = VW;
    a.viewport_h = VH;
    auto r = std::make_shared<FeetUVRenderer>(a);
    r->set_hunter_cfg(std::make_shared<json>(cfg));
    r->anim_state = st;
    return r;
}

}  // namespace

class BodyDisplay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::has_display()); }
};

TEST_F(BodyDisplay, BodyQuadLandsOnTheDisplayBox) {
    Gl g;
    const QString dir = make_char("body_quad");
    auto body = make_body(dir, body_cfg());
    body->initialize_gl();
    ASSERT_NE(body->program, 0u);
    ASSERT_NE(body->hunter_tex, 0u);
    body->pre_draw(1.0);
    body->publish_body_geom(1.0);
    body->draw(1.0);
    const QImage img = g.image();
    test::save_artifact(img, "body_quad.png");
    // Box: x 100..300, y 200..600.
    EXPECT_EQ(px(img, 200, 400), QColor(255, 0, 0, 255));
    EXPECT_EQ(px(img, 102, 202), QColor(255, 0, 0, 255));
    EXPECT_EQ(px(img, 297, 597), QColor(255, 0, 0, 255));
    EXPECT_EQ(px(img, 97, 400).alpha(), 0);
    EXPECT_EQ(px(img, 303, 400).alpha(), 0);
    EXPECT_EQ(px(img, 200, 197).alpha(), 0);
    EXPECT_DOUBLE_EQ(body->anim_state->number("body_fx"), 100.0);
    EXPECT_DOUBLE_EQ(body->anim_state->number("body_fy"), 200.0);
    const auto pivot = body->anim_state->pair("body_idle_rot_pivot_px");
    EXPECT_DOUBLE_EQ(pivot[0], 200.0);
    EXPECT_DOUBLE_EQ(pivot[1], 600.0);
    EXPECT_DOUBLE_EQ(body->_live_fx, 100.0);
    // GL state as the frame expects it.
    GLint prog = -1, src = 0, dst = 0;
    gl::funcs().glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    gl::funcs().glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    gl::funcs().glGetIntegerv(GL_BLEND_DST_ALPHA, &dst);
    EXPECT_EQ(prog, 0);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    body->release_gl();
    EXPECT_EQ(body->program, 0u);
    EXPECT_EQ(body->hunter_tex, 0u);
}

TEST_F(BodyDisplay, DisabledDrawsNothingAndComputeOnlyPublishesOnly) {
    Gl g;
    const QString dir = make_char("body_off");
    json cfg = body_cfg();
    cfg["effects"]["breathing"]["enabled"] = false;
    auto body = make_body(dir, cfg);
    body->initialize_gl();
    body->pre_draw(1.0);
    body->publish_body_geom(1.0);
    body->draw(1.0);
    EXPECT_FALSE(body->anim_state->has("body_fx"));
    EXPECT_FALSE(body->anim_state->has("breath_signed"));
    EXPECT_EQ(px(g.image(), 200, 400).alpha(), 0);
    // Its shadow is not cast either (the live box would be the construction defaults).
    body->draw_shadow(1.0, json{{"shadow_strength", 1.0}});
    EXPECT_EQ(px(g.image(), 10, 590).alpha(), 0);
    EXPECT_EQ(px(g.image(), 200, 400).alpha(), 0);

    cfg["effects"]["breathing"]["enabled"] = true;
    cfg["effects"]["breathing"]["compute_only"] = true;
    body->set_hunter_cfg(std::make_shared<json>(cfg));
    body->pre_draw(1.1);
    body->publish_body_geom(1.1);
    body->draw(1.1);
    EXPECT_DOUBLE_EQ(body->anim_state->number("body_fx"), 100.0);
    EXPECT_TRUE(body->anim_state->has("breath_signed"));
    EXPECT_NE(body->hunter_tex, 0u);  // built and loaded on demand
    EXPECT_EQ(body->_live_fx, 0.0);   // live fields untouched
    EXPECT_FALSE(body->anim_state->has("breath_uniforms"));
    body->draw_shadow(1.1, json{{"shadow_strength", 1.0}});
    const QImage img = g.image();
    EXPECT_EQ(px(img, 200, 400).alpha(), 0);
    EXPECT_EQ(px(img, 10, 590).alpha(), 0);
    body->release_gl();
}

TEST_F(BodyDisplay, BodyShadowDarkensAndKeepsMaxAlphaThenRestoresState) {
    Gl g;
    const QString dir = make_char("body_shadow");
    auto body = make_body(dir, body_cfg());
    body->initialize_gl();
    body->pre_draw(1.0);
    body->publish_body_geom(1.0);
    body->draw(1.0);
    g.clear(1, 1, 1, 1);
    // Offset by half the quad width to the right: x 200..400 shadowed.
    body->draw_shadow(1.0, json{{"shadow_strength", 0.5}, {"shadow_offset_x", 0.5}});
    const QImage img = g.image();
    test::save_artifact(img, "body_shadow.png");
    const QColor in = px(img, 350, 400);
    EXPECT_NEAR(in.red(), 128, 2);
    EXPECT_NEAR(in.green(), 128, 2);
    EXPECT_EQ(in.alpha(), 255);
    EXPECT_EQ(px(img, 150, 400), QColor(255, 255, 255, 255));
    GLint prog = -1, src = 0, eq = 0;
    gl::funcs().glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    gl::funcs().glGetIntegerv(GL_BLEND_DST_ALPHA, &src);
    gl::funcs().glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eq);
    EXPECT_EQ(prog, 0);
    EXPECT_EQ(src, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(eq, GL_FUNC_ADD);
    // Empty params: strength 0, nothing.
    g.clear(1, 1, 1, 1);
    body->draw_shadow(1.0, json::object());
    EXPECT_EQ(px(g.image(), 350, 400), QColor(255, 255, 255, 255));
    body->release_gl();
}

TEST_F(BodyDisplay, FeetRideTheBodyMovePivotAndCastAShadow) {
    Gl g;
    const QString dir = make_char("feet");
    auto body = make_body(dir, body_cfg());
    auto feet = make_feet(dir, body_cfg(), body->anim_state);
    body->initialize_gl();
    feet->initialize_gl();
    ASSERT_NE(feet->program, 0u);
    body->pre_draw(1.0);
    body->publish_body_geom(1.0);
    feet->pre_draw(1.0);
    const auto g_ = feet->_compute_geometry();
    ASSERT_TRUE(g_);
    EXPECT_DOUBLE_EQ(g_->h, 100.0);  // 400 x 1024/4096
    EXPECT_DOUBLE_EQ(g_->fy, 500.0);
    const auto pivot = body->anim_state->pair("body_idle_rot_pivot_px");
    EXPECT_DOUBLE_EQ(pivot[1], 600.0);
    body->draw(1.0);
    feet->draw(1.0);
    QImage img = g.image();
    test::save_artifact(img, "feet.png");
    EXPECT_EQ(px(img, 200, 550), QColor(0, 0, 255, 255));
    EXPECT_EQ(px(img, 200, 450), QColor(255, 0, 0, 255));
    GLint prog = -1;
    gl::funcs().glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    EXPECT_EQ(prog, 0);
    EXPECT_EQ(gl::frame_state_deviation(), "");  // the state the frame expects after a layer

    // Shadow over white, empty params: strength 0.5, small offset; blend left as the frame expects.
    g.clear(1, 1, 1, 1);
    feet->draw_shadow(1.0, json::object());
    img = g.image();
    EXPECT_NEAR(px(img, 200, 560).red(), 128, 2);
    EXPECT_EQ(px(img, 200, 560).alpha(), 255);
    EXPECT_EQ(px(img, 200, 450), QColor(255, 255, 255, 255));
    GLint dst_a = 0, eq = 0;
    gl::funcs().glGetIntegerv(GL_BLEND_DST_ALPHA, &dst_a);
    gl::funcs().glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eq);
    gl::funcs().glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    EXPECT_EQ(dst_a, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(eq, GL_FUNC_ADD);
    EXPECT_EQ(prog, 0);
    // Zero strength: nothing at all.
    g.clear(1, 1, 1, 1);
    feet->draw_shadow(1.0, json{{"shadow_strength", 0}});
    EXPECT_EQ(px(g.image(), 200, 560), QColor(255, 255, 255, 255));
    feet->release_gl();
    body->release_gl();
}

TEST_F(BodyDisplay, BodyTextureGateParksAndEvicts) {
    Gl g;
    const QString dir = make_char("gate");
    for (int i = 0; i < 8; ++i) write_png(dir + QString("/textures/v%1.png").arg(i), 8, 8, QColor(i * 30, 0, 0, 255));
    json cfg = body_cfg();
    auto body = make_body(dir, cfg);
    body->initialize_gl();
    EXPECT_EQ(body->texture_uploads, 2);  // body + mask
    body->_reload_textures_if_needed(false);
    EXPECT_EQ(body->texture_uploads, 2);  // unchanged paths: nothing
    const GLuint a = body->hunter_tex;
    cfg["textures"] = {{"breathing", "textures/body_b.png"}};
    body->set_hunter_cfg(std::make_shared<json>(cfg));
    body->_reload_textures_if_needed(false);
    EXPECT_EQ(body->texture_uploads, 3);
    EXPECT_EQ(body->hunter_tex.parked().size(), 1u);
    cfg.erase("textures");
    body->set_hunter_cfg(std::make_shared<json>(cfg));
    body->_reload_textures_if_needed(false);
    EXPECT_EQ(body->texture_uploads, 3);  // A back from the cache
    EXPECT_EQ(body->hunter_tex, a);
    EXPECT_EQ(body->hunter_tex.parked().size(), 1u);  // B parked

    // Eight more paths: the cache holds six, the oldest parked ones are deleted.
    std::vector<GLuint> names;
    for (int i = 0; i < 8; ++i) {
        cfg["textures"] = {{"breathing", "textures/v" + std::to_string(i) + ".png"}};
        body->set_hunter_cfg(std::make_shared<json>(cfg));
        body->_reload_textures_if_needed(false);
        names.push_back(body->hunter_tex);
    }
    EXPECT_EQ(body->hunter_tex.parked().size(), 6u);
    EXPECT_FALSE(gl::funcs().glIsTexture(a));         // evicted and freed
    EXPECT_TRUE(gl::funcs().glIsTexture(names[5]));   // still parked
    // Forced reload: body and mask uploaded again, cache left alone.
    const int before = body->texture_uploads;
    body->_reload_textures_if_needed(true);
    EXPECT_EQ(body->texture_uploads, before + 2);
    EXPECT_EQ(body->hunter_tex.parked().size(), 6u);
    body->invalidate_texture_cache();
    EXPECT_EQ(body->hunter_tex.parked().size(), 0u);
    body->release_gl();
}

TEST_F(BodyDisplay, FeetTextureGateVariantsFailuresAndInvalidation) {
    Gl g;
    const QString dir = make_char("feet_gate");
    write_png(dir + "/textures/feet_b.png", 32, 16, QColor(0, 255, 0, 255));
    QFile bad(dir + "/textures/broken.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a png");
    bad.close();
    json cfg = body_cfg();
    auto feet = make_feet(dir, cfg, std::make_shared<AnimState>());
    feet->initialize_gl();
    json eff = cfg["effects"]["feet"];
    ASSERT_TRUE(feet->_ensure_texture(eff));
    const int tests_after_first = feet->existence_tests;
    ASSERT_TRUE(feet->_ensure_texture(eff));
    EXPECT_EQ(feet->existence_tests, tests_after_first);  // resolved once
    const GLuint a = feet->tex;
    eff["texture"] = "feet_b.png";
    ASSERT_TRUE(feet->_ensure_texture(eff));
    eff["texture"] = "feet.png";
    ASSERT_TRUE(feet->_ensure_texture(eff));
    EXPECT_EQ(feet->tex, a);
    EXPECT_EQ(feet->texture_uploads, 2);
    EXPECT_EQ(feet->tex.parked().size(), 1u);
    // A broken variant: one log line, refused from then on; the earlier one comes back at once.
    eff["texture"] = "broken.png";
    ConsoleCapture cap;
    EXPECT_FALSE(feet->_ensure_texture(eff));
    EXPECT_FALSE(feet->_ensure_texture(eff));
    const std::string out = cap.out();
    EXPECT_NE(out.find("[FeetUV] texture load failed: "), std::string::npos);
    EXPECT_EQ(out.find("[FeetUV] texture load failed: ", out.find("[FeetUV]") + 1), std::string::npos);
    eff["texture"] = "feet.png";
    EXPECT_TRUE(feet->_ensure_texture(eff));
    EXPECT_EQ(feet->tex, a);
    // Invalidation uploads the same file again and frees the earlier upload.
    feet->invalidate_texture_cache();
    ASSERT_TRUE(feet->_ensure_texture(eff));
    EXPECT_NE(feet->tex, 0u);
    EXPECT_EQ(feet->texture_uploads, 3);
    EXPECT_EQ(feet->tex.parked().size(), 0u);
    feet->release_gl();
    feet->release_gl();  // second release: nothing
}

TEST_F(BodyDisplay, LoaderFormatsFollowTheMipmapPolicy) {
    Gl g;
    const QString dir = make_char("formats");
    auto fmt_of = [](GLuint tex, int level = 0) {
        gl::funcs().glBindTexture(GL_TEXTURE_2D, tex);
        GLint f = 0, w1 = 0;
        gl::funcs().glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &f);
        gl::funcs().glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w1);
        gl::funcs().glBindTexture(GL_TEXTURE_2D, 0);
        return level == 0 ? f : w1;
    };
    namespace tu = texture_utils;
    tu::set_mipmaps_enabled(false);
    auto pic = body::load_texture_from_png((dir + "/textures/body.png").toStdString(), body::TextureFlavor::Body);
    EXPECT_EQ(pic.w, 64);
    EXPECT_EQ(fmt_of(pic.tex), GLint(tu::BPTC_UNORM));
    EXPECT_EQ(fmt_of(pic.tex, 1), 0);
    GLint bound = -1;
    gl::funcs().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);  // the body copy unbinds
    auto mask = body::load_texture_from_png((dir + "/effects/breathing_uv/body_mask.png").toStdString(), body::TextureFlavor::Body);
    EXPECT_TRUE(fmt_of(mask.tex) == GL_RGBA8 || fmt_of(mask.tex) == GL_RGBA);  // masks are never compressed
    auto feet = body::load_texture_from_png((dir + "/textures/feet.png").toStdString(), body::TextureFlavor::Feet);
    gl::funcs().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), feet.tex);  // the feet copy leaves its texture bound

    tu::set_mipmaps_enabled(true);
    tu::set_mipmap_use_bc7_for_test(false);
    auto mip = body::load_texture_from_png((dir + "/textures/body.png").toStdString(), body::TextureFlavor::Body);
    EXPECT_EQ(fmt_of(mip.tex), GL_RGBA8);
    EXPECT_EQ(fmt_of(mip.tex, 1), 32);
    tu::set_mipmap_use_bc7_for_test(true);
    auto bc7mip = body::load_texture_from_png((dir + "/textures/body.png").toStdString(), body::TextureFlavor::Body);
    EXPECT_EQ(fmt_of(bc7mip.tex), GLint(tu::BPTC_UNORM));
    EXPECT_GT(fmt_of(bc7mip.tex, 1), 0);
    auto fmask = body::load_texture_from_png((dir + "/effects/feet_uv/feet_mask.png").toStdString(), body::TextureFlavor::Feet);
    EXPECT_EQ(fmt_of(fmask.tex, 1), 0);  // feet masks get no mip chain
    tu::set_mipmaps_enabled(false);

    // A software rasteriser keeps pictures uncompressed whatever the mode.
    EXPECT_TRUE(tu::probe_bc7_mipmaps() || !tu::MIPMAP_USE_BC7());
    EXPECT_TRUE(tu::software_rasteriser());  // the tests run on llvmpipe
    auto soft = body::load_texture_from_png((dir + "/textures/body.png").toStdString(), body::TextureFlavor::Body);
    EXPECT_EQ(fmt_of(soft.tex), GL_RGBA8);
    tu::set_software_rasteriser_for_test(false);
    tu::set_mipmap_use_bc7_for_test(true);

    EXPECT_THROW(body::load_texture_from_png((dir + "/nope.png").toStdString(), body::TextureFlavor::Feet), std::runtime_error);
    try {
        body::load_texture_from_png((dir + "/nope.png").toStdString(), body::TextureFlavor::Body);
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to load: " + (dir + "/nope.png").toStdString());
    }
}

TEST_F(BodyDisplay, ShaderErrorsCarryTheirPrefix) {
    Gl g;
    try {
        gl::compile_shader(GL_FRAGMENT_SHADER, "#version 330 core\nvoid main() { oops }", "feet_uv shader compile failure: ");
        FAIL() << "compiled";
    } catch (const gl::ShaderError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("feet_uv shader compile failure: ", 0), 0u);
    }
    gl::Shader vs = gl::compile_shader(GL_VERTEX_SHADER, "#version 330 core\nvoid main() { gl_Position = vec4(0); }", "");
    gl::Shader fs = gl::compile_shader(
        GL_FRAGMENT_SHADER, "#version 330 core\nvec4 helper();\nout vec4 c;\nvoid main() { c = helper(); }", "");
    try {
        gl::link_program(std::move(vs), std::move(fs), "feet_uv link failure: ", false);
        FAIL() << "linked";
    } catch (const gl::ShaderError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("feet_uv link failure: ", 0), 0u);
    }
}

TEST_F(BodyDisplay, MissingBodyIsReportedOnceAndRetriedQuietly) {
    Gl g;
    const QString dir = test::fresh_dir("no_body");
    auto body = make_body(dir, body_cfg());
    ConsoleCapture cap;
    body->initialize_gl();
    for (int i = 0; i < 10; ++i) body->draw(1.0 + i * 0.01);
    const std::string out = cap.out();
    const auto first = out.find("[BreathingUV] Missing body texture: ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find("[BreathingUV] Missing body texture: ", first + 1), std::string::npos);
    // The file appears: the next draw loads it without further ado.
    write_png(dir + "/textures/body.png", 64, 128, QColor(255, 0, 0, 255));
    write_png(dir + "/effects/breathing_uv/body_mask.png", 64, 128, QColor(0, 0, 0, 255));
    body->draw(2.0);
    EXPECT_NE(body->hunter_tex, 0u);
    EXPECT_EQ(px(g.image(), 200, 400), QColor(255, 0, 0, 255));
    body->release_gl();
}

TEST_F(BodyDisplay, ABrokenBodyPictureIsNotDecodedAgainEveryFrame) {
    Gl g;
    const QString dir = make_char("broken_body");
    QFile bad(dir + "/textures/body.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a png");
    bad.close();
    auto body = make_body(dir, body_cfg());
    ConsoleCapture cap;
    body->initialize_gl();
    for (int i = 0; i < 5; ++i) body->draw(1.0 + i * 0.01);
    const std::string body_path = (dir + "/textures/body.png").toStdString();
    EXPECT_TRUE(body->hunter_tex.failed(body_path));
    EXPECT_EQ(test::count_of(cap.out(), "[BreathingUV] Texture load error: "), 1u) << cap.out();
    EXPECT_EQ(body->hunter_tex, 0u);
    // Mended on disk: only a forced reload tries it again.
    write_png(dir + "/textures/body.png", 64, 128, QColor(255, 0, 0, 255));
    body->draw(2.0);
    EXPECT_EQ(body->hunter_tex, 0u);
    body->_reload_textures_if_needed(true);
    EXPECT_NE(body->hunter_tex, 0u);
    body->release_gl();
}

TEST_F(BodyDisplay, ANewContextWithoutReleaseStartsClean) {
    const QString dir = make_char("new_ctx");
    auto body = make_body(dir, body_cfg());
    auto feet = make_feet(dir, body_cfg(), body->anim_state);
    {
        Gl first;
        body->initialize_gl();
        feet->initialize_gl();
        body->draw(1.0);
        feet->draw(1.0);
    }  // context gone, no release_gl
    Gl second;
    body->initialize_gl();
    feet->initialize_gl();
    EXPECT_EQ(body->texture_uploads, 4);  // uploaded again in the new context
    body->pre_draw(2.0);
    body->publish_body_geom(2.0);
    body->draw(2.0);
    feet->draw(2.0);
    const QImage img = second.image();
    EXPECT_EQ(px(img, 200, 400), QColor(255, 0, 0, 255));
    EXPECT_EQ(px(img, 200, 550), QColor(0, 0, 255, 255));
    EXPECT_EQ(feet->texture_uploads, 4);
    feet->release_gl();
    body->release_gl();
}
