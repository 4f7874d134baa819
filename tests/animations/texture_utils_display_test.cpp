// Texture utilities against a real driver (Mesa's software GL): the once-per-process BC7 probe
// with its log lines, and the format check's line and bindings.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <optional>
#include <vector>

#include "animations/general/gl_util.h"
#include "animations/general/texture_utils.h"
#include "base/log.h"
#include "support/test_support.h"

using namespace osbn;
namespace tu = osbn::anim::texture_utils;

namespace {

struct Context {
    QOffscreenSurface surface;
    QOpenGLContext ctx;
    Context() {
        QSurfaceFormat fmt;
        fmt.setVersion(3, 3);
        fmt.setProfile(QSurfaceFormat::CoreProfile);
        surface.setFormat(fmt);
        surface.create();
        ctx.setFormat(fmt);
        ctx.create();
        ctx.makeCurrent(&surface);
    }
    ~Context() { ctx.doneCurrent(); }
};

GLuint upload(GLenum internal_fmt, int w, int h) {
    gl::Funcs& f = gl::funcs();
    std::vector<unsigned char> px(size_t(w) * h * 4, 0x80);
    GLuint tex = 0;
    f.glGenTextures(1, &tex);
    f.glBindTexture(GL_TEXTURE_2D, tex);
    f.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal_fmt), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    f.glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

GLint bound_texture() {
    GLint b = -1;
    gl::funcs().glGetIntegerv(GL_TEXTURE_BINDING_2D, &b);
    return b;
}

class TextureUtilsDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::has_display());
        tu::reset_bc7_probe_for_test();
        tu::set_mipmap_use_bc7_for_test(true);
        osbn::clear_log_ring();
    }
    void TearDown() override {
        tu::reset_bc7_probe_for_test();
        tu::set_mipmap_use_bc7_for_test(true);
        tu::set_software_rasteriser_for_test(false);
    }
};

}  // namespace

TEST_F(TextureUtilsDisplay, Bc7ProbeRunsOnceLogsItsResultAndLeavesNothingBound) {
    Context c;
    const bool first = tu::probe_bc7_mipmaps();
    EXPECT_EQ(bound_texture(), 0);
    EXPECT_EQ(gl::clear_errors(), 0u);
    std::string log = osbn::get_recent_log(250);
    EXPECT_EQ(test::count_of(log, "[Mipmaps] BC7 mip probe: glError="), 1u) << log;
    const std::string verdict = first ? " -> BC7 mips supported (keeping BC7)"
                                      : " -> BC7 mip-gen UNSUPPORTED -> mipped path uses uncompressed RGBA8";
    EXPECT_NE(log.find(verdict), std::string::npos) << log;
    EXPECT_EQ(first, tu::MIPMAP_USE_BC7());

    // Later calls give the first answer and do no GL work: a texture bound now stays bound.
    const GLuint mine = upload(GL_RGBA8, 4, 4);
    gl::funcs().glBindTexture(GL_TEXTURE_2D, mine);
    osbn::clear_log_ring();
    tu::set_mipmap_use_bc7_for_test(!first);
    EXPECT_EQ(tu::probe_bc7_mipmaps(), !first);  // never re-decided
    EXPECT_EQ(GLuint(bound_texture()), mine);
    EXPECT_EQ(osbn::get_recent_log(250).find("[Mipmaps]"), std::string::npos);
    gl::funcs().glBindTexture(GL_TEXTURE_2D, 0);
    gl::funcs().glDeleteTextures(1, &mine);
}

TEST_F(TextureUtilsDisplay, Bc7ProbeSkipsWhenBc7WasAlreadyGivenUp) {
    Context c;
    tu::set_mipmap_use_bc7_for_test(false);
    EXPECT_FALSE(tu::probe_bc7_mipmaps());
    EXPECT_FALSE(tu::MIPMAP_USE_BC7());
    const std::string log = osbn::get_recent_log(250);
    EXPECT_EQ(test::count_of(log, "[Mipmaps] BC7 mip probe skipped (MIPMAP_USE_BC7 already False)"), 1u) << log;
    EXPECT_EQ(log.find("BC7 mip probe: glError="), std::string::npos);
}

TEST_F(TextureUtilsDisplay, VerifyNamesTheFormatAndUnbinds) {
    Context c;
    struct Case {
        GLenum fmt;
        std::optional<GLenum> requested;
        std::string tail;
    } cases[] = {
        {GL_RGBA8, std::nullopt, "[TEX-VERIFY] plain.png  8x4  -> GL_RGBA8  0.00 MB  [UNCOMPRESSED]"},
        {GL_RGBA8, GLenum(GL_RGBA8), "-> GL_RGBA8  0.00 MB  [UNCOMPRESSED]  [MATCHES REQUEST]"},
        {GL_RGBA8, tu::BPTC_UNORM, "[UNCOMPRESSED]  [DRIVER SUBSTITUTED — requested 0x8E8C]"},
        {GL_RGB8, std::nullopt, "-> GL_RGB8  "},
        {GL_RGBA16F, std::nullopt, "-> GL_RGBA16F  "},
        {GL_SRGB8_ALPHA8, std::nullopt, "-> GL_SRGB8_ALPHA8  "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tail);
        const GLuint tex = upload(k.fmt, 8, 4);
        osbn::clear_log_ring();
        const auto info = tu::verify_texture_format(tex, "plain.png", k.requested);
        EXPECT_EQ(bound_texture(), 0);  // the check leaves no texture bound
        EXPECT_EQ(info.matches_request.has_value(), k.requested.has_value());
        if (!info.is_compressed) EXPECT_EQ(info.size_bytes, 8 * 4 * 4);
        const std::string log = osbn::get_recent_log(5);
        EXPECT_NE(log.find(k.tail), std::string::npos) << log;
        EXPECT_EQ(log.find("[MATCHES REQUEST]") != std::string::npos, k.requested == GLenum(GL_RGBA8));
        gl::funcs().glDeleteTextures(1, &tex);
    }
}
