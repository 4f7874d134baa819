#include "animations/general/texture_utils.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

#include "animations/general/gl_util.h"
#include "base/log.h"
#include "base/log_once.h"

namespace osbn::anim {

namespace texture_utils {

namespace {
bool g_mipmaps = false;
bool g_use_bc7 = true;
bool g_verify = false;
bool g_software = false;

constexpr GLenum TEXTURE_MAX_ANISOTROPY = 0x84FE;
constexpr GLenum MAX_TEXTURE_MAX_ANISOTROPY = 0x84FF;

bool g_probe_done = false;

// Display names of internal formats in the "[TEX-VERIFY]" line.
const std::map<GLenum, const char*>& format_names() {
    static const std::map<GLenum, const char*> names = {
        {0x1907, "GL_RGB"},
        {0x1908, "GL_RGBA (generic — driver kept it as RGBA8 effectively)"},
        {0x8051, "GL_RGB8"},
        {0x8058, "GL_RGBA8"},
        {0x881A, "GL_RGBA16F"},
        {0x8814, "GL_RGBA32F"},
        {0x8C41, "GL_SRGB8"},
        {0x8C43, "GL_SRGB8_ALPHA8"},
        {0x83F1, "GL_COMPRESSED_RGBA_S3TC_DXT1_EXT (BC1)"},
        {0x83F2, "GL_COMPRESSED_RGBA_S3TC_DXT3_EXT (BC2)"},
        {0x83F3, "GL_COMPRESSED_RGBA_S3TC_DXT5_EXT (BC3)"},
        {0x8DBB, "GL_COMPRESSED_RED_RGTC1 (BC4)"},
        {0x8DBC, "GL_COMPRESSED_SIGNED_RED_RGTC1 (BC4 signed)"},
        {0x8DBD, "GL_COMPRESSED_RG_RGTC2 (BC5)"},
        {0x8DBE, "GL_COMPRESSED_SIGNED_RG_RGTC2 (BC5 signed)"},
        {0x8E8C, "GL_COMPRESSED_RGBA_BPTC_UNORM (BC7)"},
        {0x8E8D, "GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM (BC7 sRGB)"},
        {0x8E8E, "GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT (BC6H signed)"},
        {0x8E8F, "GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT (BC6H)"},
    };
    return names;
}
}  // namespace

void set_mipmaps_enabled(bool enabled) { g_mipmaps = enabled; }
bool mipmaps_enabled() { return g_mipmaps; }
bool MIPMAP_USE_BC7() { return g_use_bc7; }
void set_mipmap_use_bc7_for_test(bool on) { g_use_bc7 = on; }
bool DEBUG_TEX_VERIFY() { return g_verify; }
void set_debug_tex_verify(bool on) { g_verify = on; }

GLenum body_internal_format() {
    if (g_software) return GL_RGBA8;
    return (g_mipmaps && !g_use_bc7) ? GLenum(GL_RGBA8) : BPTC_UNORM;
}

bool software_rasteriser() { return g_software; }
void set_software_rasteriser_for_test(bool on) { g_software = on; }

GLint body_min_filter() { return g_mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; }

void finish_body_mipmaps(double lod_bias) {
    if (!g_mipmaps) return;
    try {
        gl::Funcs& f = gl::funcs();
        gl::clear_errors();
        f.glGenerateMipmap(GL_TEXTURE_2D);
        GLint w1 = 0;
        f.glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w1);
        gl::check("glGenerateMipmap");
        if (w1 <= 0) {
            g_use_bc7 = false;
            f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            log("[Mipmaps] BC7 mip-gen built NO levels on a real texture despite the probe passing — this texture "
                "falls back to linear and the rest of the session uses uncompressed RGBA8 (no black textures).");
        }
    } catch (const std::exception& e) {
        log(std::string("[Mipmaps] glGenerateMipmap FAILED: ") + e.what());
        try {
            gl::funcs().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        } catch (...) {
            // Best-effort fallback filter; the mipmap failure itself was logged just above.
        }
        return;
    }
    try {
        gl::Funcs& f = gl::funcs();
        f.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, GLfloat(lod_bias));
        gl::clear_errors();
        GLfloat max_aniso = 0.f;
        f.glGetFloatv(MAX_TEXTURE_MAX_ANISOTROPY, &max_aniso);
        gl::clear_errors();
        const float aniso = std::min(16.0f, max_aniso > 0.f ? max_aniso : 1.0f);
        if (aniso > 1.0f) {
            f.glTexParameterf(GL_TEXTURE_2D, TEXTURE_MAX_ANISOTROPY, aniso);
            gl::clear_errors();
        }
    } catch (...) {
        osbn::log_caught_once("[Mipmaps] ", "anisotropic filtering");
    }
}

void reset_bc7_probe_for_test() { g_probe_done = false; }

bool probe_bc7_mipmaps() {
    // Once per process: the driver does not change, and a second probe must not turn BC7 back on.
    if (g_probe_done) return g_use_bc7;
    g_probe_done = true;
    gl::Funcs* f = nullptr;
    try {
        f = &gl::funcs();
        const auto* r = reinterpret_cast<const char*>(f->glGetString(GL_RENDERER));
        const std::string renderer = r ? r : "";
        std::string low = renderer;
        for (char& ch : low) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const bool sw = low.find("llvmpipe") != std::string::npos || low.find("softpipe") != std::string::npos ||
                        low.find("swrast") != std::string::npos || low.find("software") != std::string::npos;
        if (sw && !g_software)
            log("[Mipmaps] Software rasteriser (" + renderer +
                "): body textures are uploaded as uncompressed RGBA8 (BC7 would be decoded per sampled texel).");
        g_software = sw;
    } catch (...) {
        osbn::log_caught_once("[Mipmaps] ", "renderer query");
    }
    if (!g_use_bc7) {
        log("[Mipmaps] BC7 mip probe skipped (MIPMAP_USE_BC7 already False)");
        return false;
    }
    GLuint tex = 0;
    try {
        if (!f) f = &gl::funcs();
        f->glGenTextures(1, &tex);
        f->glBindTexture(GL_TEXTURE_2D, tex);
        gl::clear_errors();
        std::vector<unsigned char> px(8 * 8 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = px[i + 1] = px[i + 2] = 0x80;
            px[i + 3] = 0xFF;
        }
        f->glTexImage2D(GL_TEXTURE_2D, 0, GLint(BPTC_UNORM), 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        f->glGenerateMipmap(GL_TEXTURE_2D);
        const unsigned err = gl::clear_errors();
        GLint w1 = 0;
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w1);
        gl::check("glGetTexLevelParameteriv");
        const bool ok = err == 0 && w1 > 0;
        g_use_bc7 = ok;
        log("[Mipmaps] BC7 mip probe: glError=" + std::to_string(err) + " level1_w=" + std::to_string(w1) + " -> " +
            (ok ? "BC7 mips supported (keeping BC7)" : "BC7 mip-gen UNSUPPORTED -> mipped path uses uncompressed RGBA8"));
    } catch (const std::exception& e) {
        g_use_bc7 = false;
        log(std::string("[Mipmaps] BC7 mip probe raised (") + e.what() + ") -> using uncompressed RGBA8");
    }
    if (tex) {
        try {
            f->glBindTexture(GL_TEXTURE_2D, 0);
            f->glDeleteTextures(1, &tex);
            gl::clear_errors();
        } catch (...) {
            // Clean-up of the probe texture only; the probe's answer above already stands.
        }
    }
    return g_use_bc7;
}

TextureFormatInfo verify_texture_format(GLuint tex, const std::string& label, std::optional<GLenum> requested) {
    gl::Funcs& f = gl::funcs();
    f.glBindTexture(GL_TEXTURE_2D, tex);
    GLint fmt = 0, compressed = 0, w = 0, h = 0, csize = 0;
    try {
        f.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &fmt);
        f.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
        f.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        f.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (compressed) f.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &csize);
        gl::check("glGetTexLevelParameteriv");
    } catch (...) {
        f.glBindTexture(GL_TEXTURE_2D, 0);
        throw;
    }
    // A diagnostic leaves no binding behind for the next loader or layer.
    f.glBindTexture(GL_TEXTURE_2D, 0);
    TextureFormatInfo info;
    info.actual_fmt = GLenum(fmt);
    const auto it = format_names().find(info.actual_fmt);
    info.actual_fmt_name = it != format_names().end() ? it->second : "unknown(" + gl::hex4(info.actual_fmt) + ")";
    info.is_compressed = compressed != 0;
    info.size_bytes = info.is_compressed ? (long long)csize : (long long)w * h * 4;
    info.size_mb = double(info.size_bytes) / 1024.0 / 1024.0;
    char mb[64];
    std::snprintf(mb, sizeof mb, "%.2f MB", info.size_mb);
    std::string line = "[TEX-VERIFY] " + label + "  " + std::to_string(w) + "x" + std::to_string(h) + "  -> " +
                       info.actual_fmt_name + "  " + mb + "  " + (info.is_compressed ? "[COMPRESSED]" : "[UNCOMPRESSED]");
    if (requested) {
        info.matches_request = info.actual_fmt == *requested;
        line += *info.matches_request ? "  [MATCHES REQUEST]"
                                      : "  [DRIVER SUBSTITUTED — requested " + gl::hex4(*requested) + "]";
    }
    log(line);
    return info;
}

}  // namespace texture_utils

TextureLRU::TextureLRU(int cap) : cap_(std::max(1, cap)) {}

void TextureLRU::drop_if_context_gone() const {
    if (life_ && !gl::alive(life_)) {
        entries_.clear();
        life_.reset();
    }
}

void TextureLRU::free_texture(GLuint tex) const {
    // Only in the context the names belong to; without any context (bookkeeping tests) there is
    // nothing to free.
    if (life_ ? gl::usable(life_) : gl::has_current_context()) gl::delete_name(gl::Kind::Texture, tex);
}

bool TextureLRU::contains(const std::string& path) const {
    drop_if_context_gone();
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == path; });
}

std::optional<GLuint> TextureLRU::get(const std::string& path) {
    drop_if_context_gone();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == path) {
            const GLuint t = it->second;
            entries_.erase(it);
            return t;
        }
    }
    return std::nullopt;
}

void TextureLRU::put(const std::string& path, GLuint tex) {
    if (tex == 0) return;
    drop_if_context_gone();
    if (!life_) life_ = gl::current_life();
    if (path.empty()) {
        free_texture(tex);
        return;
    }
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == path) {
            if (it->second != tex) free_texture(it->second);
            entries_.erase(it);
            break;
        }
    }
    entries_.emplace_back(path, tex);
    while (int(entries_.size()) > cap_) {
        free_texture(entries_.front().second);
        entries_.pop_front();
    }
}

void TextureLRU::clear() {
    drop_if_context_gone();
    for (const auto& e : entries_) free_texture(e.second);
    entries_.clear();
    life_.reset();
}

}  // namespace osbn::anim
