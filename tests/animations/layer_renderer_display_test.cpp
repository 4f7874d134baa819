// The renderer base: registry order, "not offered" defaults, texture-reload hold, and the hot
// swap's purge sweep on a real GL context.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>
#include <vector>

#include "animations/general/gl_objects.h"
#include "animations/general/layer_renderer.h"

using namespace osbn::anim;

namespace {

class PlainRenderer : public LayerRenderer {
public:
    using LayerRenderer::LayerRenderer;
    const char* class_name() const override { return "PlainRenderer"; }
    void initialize_gl() override { reload_textures(); }
    void draw(double) override {}
    int reloads = 0;

protected:
    void do_reload_textures(bool) override { ++reloads; }
};

// Holds its GL objects in the toolkit's handles and offers no release of its own.
class HoldingRenderer : public LayerRenderer {
public:
    using LayerRenderer::LayerRenderer;
    const char* class_name() const override { return "HoldingRenderer"; }
    void initialize_gl() override {
        auto& f = osbn::gl::funcs();
        program = osbn::gl::ProgramName::create();
        vao = osbn::gl::VertexArray::create();
        vbo = osbn::gl::Buffer::create();
        for (int i = 0; i < 3; ++i) vbos.push_back(osbn::gl::Buffer::create());
        hunter_tex = osbn::gl::Texture::create();
        f.glBindTexture(GL_TEXTURE_2D, hunter_tex);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        f.glBindVertexArray(vao);
        f.glBindVertexArray(0);
        for (const auto& b : vbos) f.glBindBuffer(GL_ARRAY_BUFFER, b);
        f.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        f.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    void draw(double) override {}
    osbn::gl::ProgramName program, prog_zero;
    osbn::gl::VertexArray vao;
    osbn::gl::Buffer vbo, vbo_zero;
    osbn::gl::Texture hunter_tex, mask_tex;
    std::vector<osbn::gl::Buffer> vbos;
};

}  // namespace

TEST(LayerRegistry, KeepsInsertionOrderAndOneEntryPerName) {
    LayerRegistry reg;
    RendererArgs a;
    auto r1 = std::make_shared<PlainRenderer>(a), r2 = std::make_shared<PlainRenderer>(a),
         r3 = std::make_shared<PlainRenderer>(a);
    reg.add("shadows", r1);
    reg.add("backhair", r2);
    reg.add("shadows", r3);  // replaces in place
    EXPECT_EQ(reg.names(), (std::vector<std::string>{"shadows", "backhair"}));
    EXPECT_EQ(reg.get("shadows"), r3.get());
    EXPECT_EQ(reg.get("head"), nullptr);
    reg.remove("shadows");
    EXPECT_EQ(reg.names(), (std::vector<std::string>{"backhair"}));
    EXPECT_EQ(reg.get("backhair"), r2.get());
}

TEST(LayerRenderer, DefaultsReportNotOffered) {
    RendererArgs a{"dir", "", 10, 20};
    PlainRenderer r(a);
    EXPECT_FALSE(r.release_gl());
    EXPECT_FALSE(r.reload_textures_if_needed(false));
    EXPECT_FALSE(r.release_textures());
    EXPECT_FALSE(r.get_shadow_params().has_value());
    EXPECT_FALSE(r.draw_shadow(0.0, json::object()));
    EXPECT_FALSE(r.draw_instance(0.0));
    EXPECT_EQ(r.live_table(LiveTableKind::Live), nullptr);
    EXPECT_EQ(r.viewport_w(), 10);
    EXPECT_EQ(r.viewport_h(), 20);
    ASSERT_TRUE(r.anim_state);  // a state of its own until the host hands out the shared one
    EXPECT_EQ(r.hunter_cfg(), nullptr);
    r.set_layer_name("dress2");
    EXPECT_EQ(r.layer_name(), "dress2");
}

TEST(LayerRenderer, TextureReloadHoldSuppressesOnlyWhileHeld) {
    PlainRenderer r(RendererArgs{});
    r.hold_texture_reload(true);
    r.initialize_gl();
    EXPECT_EQ(r.reloads, 0);
    r.hold_texture_reload(false);
    r.reload_textures(true);
    EXPECT_EQ(r.reloads, 1);
}

TEST(LayerRenderer, PurgeDeletesEveryNameTheRendererHeldAndLeavesNoError) {
    QOpenGLContext ctx;
    ASSERT_TRUE(ctx.create());
    QOffscreenSurface surf;
    surf.setFormat(ctx.format());
    surf.create();
    ASSERT_TRUE(ctx.makeCurrent(&surf));
    auto& f = osbn::gl::funcs();

    // Destroyed with its context current: every name goes at once.
    auto r = std::make_unique<HoldingRenderer>(RendererArgs{});
    r->initialize_gl();
    const GLuint prog = r->program, vao = r->vao, tex = r->hunter_tex, vbo = r->vbo;
    std::vector<GLuint> vbos;
    for (const auto& b : r->vbos) vbos.push_back(b);
    ASSERT_TRUE(f.glIsProgram(prog));
    ASSERT_TRUE(f.glIsTexture(tex));
    r->purge_gl();
    r.reset();
    EXPECT_FALSE(f.glIsProgram(prog));
    EXPECT_FALSE(f.glIsVertexArray(vao));
    EXPECT_FALSE(f.glIsBuffer(vbo));
    for (GLuint b : vbos) EXPECT_FALSE(f.glIsBuffer(b));
    EXPECT_FALSE(f.glIsTexture(tex));
    EXPECT_EQ(f.glGetError(), static_cast<GLenum>(GL_NO_ERROR));  // nothing left pending

    // Destroyed while its context is not current: the names wait for the purge's sweep.
    r = std::make_unique<HoldingRenderer>(RendererArgs{});
    r->initialize_gl();
    const GLuint tex2 = r->hunter_tex, prog2 = r->program;
    ctx.doneCurrent();
    r.reset();
    ASSERT_TRUE(ctx.makeCurrent(&surf));
    EXPECT_TRUE(f.glIsTexture(tex2));
    EXPECT_EQ(osbn::gl::pending_deletes(), 7u);
    HoldingRenderer(RendererArgs{}).purge_gl();
    EXPECT_FALSE(f.glIsTexture(tex2));
    EXPECT_FALSE(f.glIsProgram(prog2));
    EXPECT_EQ(osbn::gl::pending_deletes(), 0u);
    EXPECT_EQ(f.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ctx.doneCurrent();
}
