// The self-owning GL handles on a real driver: a context that goes away takes its names with it,
// and a handle of that context never deletes or names an object of the context that follows.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>

#include "animations/general/gl_objects.h"
#include "animations/general/texture_utils.h"
#include "support/test_support.h"

using namespace osbn;

namespace {

struct Context {
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLContext> ctx = std::make_unique<QOpenGLContext>();
    Context() {
        surface.create();
        ctx->create();
        ctx->makeCurrent(&surface);
    }
    ~Context() {
        if (ctx) ctx->doneCurrent();
    }
};

// A texture name becomes a texture object at its first binding.
gl::Texture made_texture() {
    gl::Texture t = gl::Texture::create();
    gl::funcs().glBindTexture(GL_TEXTURE_2D, t);
    gl::funcs().glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

}  // namespace

TEST(GlObjects, NamesOfALostContextAreForgottenNotDeletedOnTheNextOne) {
    ASSERT_TRUE(test::has_display());
    gl::Texture old_tex;
    gl::Program old_prog;
    anim::TextureLRU lru(6);
    GLuint old_id = 0;
    {
        Context first;
        old_tex = made_texture();
        old_id = old_tex.id();
        old_prog = gl::Program::build("#version 330 core\nvoid main() { gl_Position = vec4(0); }",
                                      "#version 330 core\nout vec4 c;\nuniform float uA;\nvoid main() { c = vec4(uA); }",
                                      {"", "", ""}, false);
        EXPECT_GE(old_prog.uniform("uA"), 0);
        lru.put("parked.png", made_texture().release());
        ASSERT_EQ(lru.size(), 1u);
    }  // the context is destroyed without any release

    Context second;
    // The new context hands out the same numbers again.
    gl::Texture fresh = made_texture();
    gl::Texture fresh2 = made_texture();
    ASSERT_TRUE(fresh.id() == old_id || fresh2.id() == old_id);
    EXPECT_EQ(old_tex.id(), 0u);  // reads as empty: nothing to bind
    EXPECT_FALSE(old_prog);
    EXPECT_EQ(old_prog.uniform("uA"), -1);
    old_tex.reset();
    old_prog.reset();
    EXPECT_EQ(lru.size(), 0u);  // parked names of the lost context are forgotten
    lru.clear();
    auto& f = gl::funcs();
    EXPECT_TRUE(f.glIsTexture(fresh.id()));
    EXPECT_TRUE(f.glIsTexture(fresh2.id()));
    EXPECT_EQ(gl::pending_deletes(), 0u);
    EXPECT_EQ(f.glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlObjects, MovingAHandleMovesOwnership) {
    ASSERT_TRUE(test::has_display());
    Context c;
    auto& f = gl::funcs();
    gl::Texture a = made_texture();
    const GLuint id = a.id();
    gl::Texture b = std::move(a);
    EXPECT_EQ(a.id(), 0u);
    EXPECT_EQ(b.id(), id);
    a.reset();  // an empty handle deletes nothing
    EXPECT_TRUE(f.glIsTexture(id));
    b = made_texture();  // assigning frees what was held
    EXPECT_FALSE(f.glIsTexture(id));
    const GLuint kept = b.release();
    b.reset();
    EXPECT_TRUE(f.glIsTexture(kept));
    f.glDeleteTextures(1, &kept);
}
