// The texture slot on a real driver: swaps served from the parked textures, a failed upload that
// keeps the texture in use and is not tried again, and release.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <stdexcept>

#include "animations/general/gl_objects.h"
#include "animations/general/texture_slot.h"
#include "support/test_support.h"

using namespace osbn;
using osbn::anim::TextureSlot;

TEST(TextureSlot, SwapsParksRefusesFailedPathsAndReleases) {
    ASSERT_TRUE(test::has_display());
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext ctx;
    ASSERT_TRUE(ctx.create());
    ASSERT_TRUE(ctx.makeCurrent(&surface));
    auto& f = gl::funcs();

    int calls = 0;
    const TextureSlot::Upload upload = [&](const std::string& path) {
        ++calls;
        if (path == "bad.png") throw std::runtime_error("Failed to load: bad.png");
        gl::Texture t = gl::Texture::create();
        f.glBindTexture(GL_TEXTURE_2D, t);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        return t;
    };
    TextureSlot slot(2);
    ASSERT_TRUE(slot.ensure("a.png", upload));
    const GLuint a = slot.id();
    EXPECT_TRUE(slot.ensure("a.png", upload));  // same path: nothing to do
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(slot.ensure("b.png", upload));
    EXPECT_EQ(slot.parked().size(), 1u);
    ASSERT_TRUE(slot.ensure("a.png", upload));  // back from the parked ones
    EXPECT_EQ(slot.id(), a);
    EXPECT_EQ(slot.uploads, 2);
    EXPECT_EQ(slot.reuses, 1);

    // A failed upload: the texture in use stays, the path is refused from then on.
    EXPECT_THROW(slot.ensure("bad.png", upload), std::runtime_error);
    EXPECT_EQ(slot.id(), a);
    EXPECT_EQ(*slot.path(), "a.png");
    EXPECT_FALSE(slot.ensure("bad.png", upload));
    EXPECT_EQ(calls, 3);
    slot.forget_failures();
    EXPECT_THROW(slot.ensure("bad.png", upload), std::runtime_error);
    EXPECT_EQ(calls, 4);

    // Two-step swap with nothing parked for the path, then a forced upload of the same path.
    EXPECT_FALSE(slot.select("c.png"));
    slot.load(upload);
    EXPECT_TRUE(slot.loaded());
    EXPECT_EQ(slot.parked().size(), 2u);  // a and b, the capacity
    const GLuint c = slot.id();
    slot.reset_to("c.png");
    EXPECT_FALSE(f.glIsTexture(c));
    slot.load(upload);
    EXPECT_TRUE(slot.loaded());

    slot.invalidate();  // the parked ones go, the one in use stays until the next swap
    EXPECT_EQ(slot.parked().size(), 0u);
    EXPECT_FALSE(f.glIsTexture(a));
    const GLuint in_use = slot.id();
    EXPECT_TRUE(f.glIsTexture(in_use));
    slot.release();
    EXPECT_EQ(slot.id(), 0u);
    EXPECT_FALSE(f.glIsTexture(in_use));
    EXPECT_EQ(f.glGetError(), GLenum(GL_NO_ERROR));
    ctx.doneCurrent();
}
