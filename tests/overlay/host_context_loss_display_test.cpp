// The host moves into another native window (the GL context goes and a new one comes):
// the host and the body layer build their GL objects again in the new context, the body's
// textures come back, and nothing of the old context is bound or deleted in the new one.
#include <gtest/gtest.h>

#include <QImage>

#include "animations/body/breathing_uv.h"
#include "animations/general/gl_objects.h"
#include "base/log.h"
#include "host_fixture.h"

using namespace osbn;
using namespace osbn::test;
using osbn::overlay::OverlayHost;

namespace {

void write_png(const QString& path, int w, int h, QColor c) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(w, h, QImage::Format_RGBA8888);
    img.fill(c);
    ASSERT_TRUE(img.save(path));
}

QColor canvas_px(OverlayHost& host, int x, int cy) {
    const QImage img = host.grabFramebuffer().convertToFormat(QImage::Format_RGBA8888);
    return img.pixelColor(x, img.height() - 1 - cy);
}

}  // namespace

TEST(HostContextLoss, RecreatedWindowBuildsAgainAndTheBodyComesBack) {
    ASSERT_TRUE(has_display());
    OverlayHost::quit_on_close = false;
    overlay::set_canvas(200, 300);
    json core = small_character();
    core["effects"].erase("cape");
    core["layers"] = {{"body", {{"file", "textures/body.png"}}}};
    core["effects"]["breathing"]["params"] = {{"idle_rot_deg", 0.0}, {"left_right_bias", 0.0}};
    const QString root = write_asset_tree(core);
    const QString chr = root + "/animations/dunmarch";
    write_png(chr + "/textures/body.png", 32, 48, QColor(255, 0, 0, 255));
    write_png(chr + "/effects/breathing_uv/body_mask.png", 32, 48, QColor(0, 0, 0, 255));

    OverlayHost host;  // the program's own renderer kinds
    ASSERT_TRUE(boot_host(host));
    auto* body = dynamic_cast<anim::BreathingUVRenderer*>(host.layer_renderers.get("breathing"));
    ASSERT_NE(body, nullptr);
    host.grabFramebuffer();
    ASSERT_EQ(canvas_px(host, 100, 75), QColor(255, 0, 0, 255));
    const int uploads = body->texture_uploads;
    bool first_gone = false;
    QObject::connect(host.context(), &QOpenGLContext::aboutToBeDestroyed, [&] { first_gone = true; });

    // Into another native window: Qt destroys the widget's context and makes another.
    osbn::clear_log_ring();
    QWidget other;
    other.resize(host.size());
    const Qt::WindowFlags flags = host.windowFlags();
    host.setParent(&other);
    other.show();
    host.show();
    // The host's GL initialisation runs again in the new context (it logs the surface format).
    ASSERT_TRUE(pump_until(
        [&] {
            if (host.isVisible()) host.grabFramebuffer();
            return host.isValid() && osbn::get_recent_log(250).find("[GL Format]") != std::string::npos;
        },
        30000))
        << osbn::get_recent_log(40);
    EXPECT_TRUE(first_gone);
    host.check_layer_gl_state = true;
    const QColor after = canvas_px(host, 100, 75);
    EXPECT_EQ(after, QColor(255, 0, 0, 255));
    EXPECT_GT(body->texture_uploads, uploads);  // uploaded again in the new context
    host.makeCurrent();
    gl::Funcs& f = gl::funcs();
    EXPECT_TRUE(f.glIsTexture(body->hunter_tex));
    EXPECT_TRUE(f.glIsProgram(body->program));
    EXPECT_TRUE(f.glIsFramebuffer(host._ssaa_fbo));
    EXPECT_EQ(gl::pending_deletes(), 0u);
    EXPECT_EQ(f.glGetError(), GLenum(GL_NO_ERROR));
    host.doneCurrent();
    host.setParent(nullptr, flags);  // back to its own window before `other` goes
    const std::string log = osbn::get_recent_log(250);
    EXPECT_EQ(log.find("failed in"), std::string::npos) << log;
    EXPECT_EQ(log.find("left GL state"), std::string::npos) << log;
}
