// The video-memory query on a driver without the memory-information extensions (Mesa's
// software rasteriser here): no figures, and no GL error left behind for the next GL call.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include "animations/general/gl_util.h"
#include "overlay/vram.h"

using namespace osbn;

TEST(Vram, WithoutContextGivesNoFigures) {
    const overlay::VramMb v = overlay::get_vram_mb();
    EXPECT_EQ(v.used, -1.0);
    EXPECT_EQ(v.total, -1.0);
}

TEST(Vram, UnsupportedQueriesLeaveNoErrorBehind) {
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext ctx;
    ctx.setFormat(fmt);
    ASSERT_TRUE(ctx.create());
    QOffscreenSurface surface;
    surface.setFormat(ctx.format());
    surface.create();
    ASSERT_TRUE(ctx.makeCurrent(&surface));

    const bool nvx = ctx.hasExtension("GL_NVX_gpu_memory_info");
    const bool ati = ctx.hasExtension("GL_ATI_meminfo");
    const overlay::VramMb v = overlay::get_vram_mb();
    if (!nvx && !ati) {
        EXPECT_EQ(v.used, -1.0);
        EXPECT_EQ(v.total, -1.0);
    } else {
        EXPECT_GT(v.total, 0.0);
    }
    EXPECT_EQ(gl::funcs().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ctx.doneCurrent();
}
