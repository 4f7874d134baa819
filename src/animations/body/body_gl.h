#pragma once
// GL plumbing of the body layers: image decoding and upload under the texture policy, and the
// family's shader texts.
#include <QByteArray>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "animations/general/gl_objects.h"

namespace osbn::body {

// Straight-alpha RGBA8, top row first, rows packed.
struct RgbaBlock {
    int w = 0, h = 0;
    QByteArray bytes;
};
RgbaBlock qimage_to_rgba_bytes(const QImage& img);

// Whether `path` names a breath mask: its file name (not its folders) contains "mask", any case.
bool is_mask_path(std::string_view path);

// Decodes the picture at `path` through the asset reader: from the packs in pack mode (a loose
// file never stands in for a missing entry), from the plain tree otherwise. Null image when
// missing or undecodable.
QImage decode_picture(const std::string& path);

// What the texture utilities decide for a picture that is not a mask, read at every load.
struct UploadPolicy {
    GLint picture_min_filter = GL_LINEAR;
    GLenum picture_internal_format = 0x8E8C;  // GL_COMPRESSED_RGBA_BPTC_UNORM
    std::function<void()> finish_mipmaps;      // on the bound texture; never throws
    std::function<void(GLuint, const std::string&, GLenum)> verify;  // diagnostic, may be empty
};
// The policy of the process-wide texture utilities (mipmap mode, BC7 switch).
UploadPolicy current_upload_policy();

// The two copies of the loader differ in wrap, mask filtering, mip chain of masks and the
// binding left behind.
enum class TextureFlavor { Body, Feet };

struct LoadedTexture {
    gl::Texture tex;
    int w = 0, h = 0;
};
// Decodes and uploads `path`; throws std::runtime_error ("Failed to load: <path>" or
// "feet_uv: failed to load: <path>") when the picture does not decode, before any GL object.
LoadedTexture load_texture_from_png(const std::string& path, TextureFlavor flavor,
                                    const UploadPolicy& policy = current_upload_policy());

// Text of a shader shipped with the family (":/body_shaders/<name>"); throws gl::ShaderError.
QByteArray shader_source(const char* name);

}  // namespace osbn::body
