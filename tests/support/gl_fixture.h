#pragma once
// A GL 3.3 core context on an offscreen surface with a framebuffer to draw into and read back,
// for renderer tests (Mesa's software GL under the test X server). The frame's blending is set
// as the overlay's frame sets it before each layer.
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include <memory>

namespace osbn::test {

struct GlFixture {
    QOffscreenSurface surface;
    QOpenGLContext ctx;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    GlFixture(int w, int h) {
        QSurfaceFormat fmt;
        fmt.setVersion(3, 3);
        fmt.setProfile(QSurfaceFormat::CoreProfile);
        fmt.setAlphaBufferSize(8);
        fmt.setStencilBufferSize(8);
        surface.setFormat(fmt);
        surface.create();
        ctx.setFormat(fmt);
        ctx.create();
        ctx.makeCurrent(&surface);
        fbo = std::make_unique<QOpenGLFramebufferObject>(w, h, QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo->bind();
        clear(0, 0, 0, 0);
        QOpenGLExtraFunctions* f = ctx.extraFunctions();
        f->glViewport(0, 0, w, h);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    ~GlFixture() {
        fbo.reset();
        ctx.doneCurrent();
    }
    GlFixture(const GlFixture&) = delete;
    GlFixture& operator=(const GlFixture&) = delete;

    void clear(float r, float g, float b, float a) {
        ctx.functions()->glClearColor(r, g, b, a);
        ctx.functions()->glClear(GL_COLOR_BUFFER_BIT);
    }
    // What was drawn, top row first.
    QImage image() { return fbo->toImage(true); }
};

}  // namespace osbn::test
