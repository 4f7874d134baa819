#include "animations/body/body_gl.h"

#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "animations/general/gl_util.h"
#include "animations/general/texture_utils.h"
#include "assets/pak_loader.h"
#include "base/log_once.h"

static void init_body_shader_resources() { Q_INIT_RESOURCE(body_shaders); }

namespace osbn::body {

UploadPolicy current_upload_policy() {
    namespace tu = anim::texture_utils;
    UploadPolicy p;
    p.picture_min_filter = tu::body_min_filter();
    p.picture_internal_format = tu::body_internal_format();
    p.finish_mipmaps = [] { tu::finish_body_mipmaps(); };
    if (tu::DEBUG_TEX_VERIFY())
        p.verify = [](GLuint tex, const std::string& label, GLenum fmt) { tu::verify_texture_format(tex, label, fmt); };
    return p;
}

RgbaBlock qimage_to_rgba_bytes(const QImage& img) {
    const QImage c = img.convertToFormat(QImage::Format_RGBA8888);
    RgbaBlock b;
    b.w = c.width();
    b.h = c.height();
    b.bytes.resize(qsizetype(b.w) * b.h * 4);
    const qsizetype row = qsizetype(b.w) * 4;
    for (int y = 0; y < b.h; ++y) std::memcpy(b.bytes.data() + row * y, c.constScanLine(y), size_t(row));
    return b;
}

bool is_mask_path(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return name.find("mask") != std::string::npos;
}

QImage decode_picture(const std::string& path) { return pak::try_load_image(path); }

LoadedTexture load_texture_from_png(const std::string& path, TextureFlavor flavor, const UploadPolicy& policy) {
    const QImage img = decode_picture(path);
    if (img.isNull())
        throw std::runtime_error((flavor == TextureFlavor::Body ? "Failed to load: " : "feet_uv: failed to load: ") + path);
    const RgbaBlock px = qimage_to_rgba_bytes(img);
    const bool mask = is_mask_path(path);
    osbn::gl::Funcs* f = &osbn::gl::funcs();
    osbn::gl::Texture tex = osbn::gl::Texture::create();
    f->glBindTexture(GL_TEXTURE_2D, tex);
    const GLint min_filter = (flavor == TextureFlavor::Feet && mask) ? GL_LINEAR : policy.picture_min_filter;
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = flavor == TextureFlavor::Body ? GL_CLAMP_TO_EDGE : GL_CLAMP_TO_BORDER;
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (flavor == TextureFlavor::Feet) {
        const GLfloat border[4] = {0.f, 0.f, 0.f, 0.f};
        f->glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
    const GLenum fmt = mask ? GL_RGBA : policy.picture_internal_format;
    osbn::gl::clear_errors();
    f->glTexImage2D(GL_TEXTURE_2D, 0, GLint(fmt), px.w, px.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.bytes.constData());
    if (const unsigned err = osbn::gl::clear_errors()) {
        // The driver refused the upload: no half-made texture is handed out.
        f->glBindTexture(GL_TEXTURE_2D, 0);
        throw std::runtime_error("texture upload of " + path + " failed: GL error " + osbn::gl::hex4(err));
    }
    if ((flavor == TextureFlavor::Body || !mask) && policy.finish_mipmaps) policy.finish_mipmaps();
    if (policy.verify) {
        try {
            policy.verify(tex, QFileInfo(QString::fromStdString(path)).fileName().toStdString(), fmt);
        } catch (...) {
            osbn::log_caught_once("[Anim] ", "texture verify");
        }
    }
    if (flavor == TextureFlavor::Body) f->glBindTexture(GL_TEXTURE_2D, 0);
    return {std::move(tex), px.w, px.h};
}

QByteArray shader_source(const char* name) {
    init_body_shader_resources();
    return gl::shader_source(QStringLiteral(":/body_shaders/") + QString::fromLatin1(name));
}

}  // namespace osbn::body
