// The overlay's GL surface as the real program asks for it: translucent, frameless, alpha 8,
// stencil 8, no depth, a GLSL 330 program; the pixels are read back and checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include "support/test_support.h"

namespace {

class SmokeWidget : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core {
public:
    bool linked = false;
    QString glsl;
    int alpha_bits = -1, stencil_bits = -1;

protected:
    void initializeGL() override {
        initializeOpenGLFunctions();
        alpha_bits = format().alphaBufferSize();
        stencil_bits = format().stencilBufferSize();
        glsl = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
        prog_.addShaderFromSourceCode(QOpenGLShader::Vertex, R"(#version 330 core
            layout(location = 0) in vec2 pos;
            void main() { gl_Position = vec4(pos, 0.0, 1.0); })");
        prog_.addShaderFromSourceCode(QOpenGLShader::Fragment, R"(#version 330 core
            out vec4 color;
            void main() { color = vec4(1.0, 0.5, 0.0, 1.0); })");
        linked = prog_.link();
        const float quad[] = {-0.5f, -1.f, 1.f, -1.f, -0.5f, 1.f, 1.f, 1.f};
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
    }
    void paintGL() override {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        prog_.bind();
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        prog_.release();
    }

private:
    QOpenGLShaderProgram prog_;
    GLuint vao_ = 0, vbo_ = 0;
};

}  // namespace

TEST(GlSmoke, TranslucentSurfaceDrawsAndReadsBack) {
    ASSERT_TRUE(osbn::test::has_display()) << "needs the X server of the test command";
    QSurfaceFormat fmt;
    fmt.setVersion(3, 3);
    fmt.setProfile(QSurfaceFormat::CoreProfile);
    fmt.setAlphaBufferSize(8);
    fmt.setStencilBufferSize(8);
    fmt.setDepthBufferSize(0);

    SmokeWidget w;
    w.setFormat(fmt);
    w.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    w.setAttribute(Qt::WA_TranslucentBackground);
    w.resize(200, 100);
    w.show();
    for (int i = 0; i < 50 && !w.isValid(); ++i) QApplication::processEvents();
    ASSERT_TRUE(w.isValid());

    const QImage img = w.grabFramebuffer();
    osbn::test::save_artifact(img, "gl_smoke.png");
    EXPECT_TRUE(w.linked);
    EXPECT_TRUE(w.glsl.startsWith("3.3") || w.glsl.startsWith("4.")) << w.glsl.toStdString();
    EXPECT_EQ(w.alpha_bits, 8);
    EXPECT_GE(w.stencil_bits, 8);
    ASSERT_EQ(img.size(), QSize(200, 100));
    // Left quarter is cleared to transparent; the quad covers the rest in opaque orange.
    const QColor clear = img.pixelColor(10, 50);
    EXPECT_EQ(clear.alpha(), 0);
    const QColor quad = img.pixelColor(150, 50);
    EXPECT_EQ(quad.red(), 255);
    EXPECT_NEAR(quad.green(), 128, 1);
    EXPECT_EQ(quad.blue(), 0);
    EXPECT_EQ(quad.alpha(), 255);
}
