#pragma once
// Texture utilities shared by the body-part texture loaders: the process-wide mipmap mode and BC7
// switch, the internal format and filters they imply, the mip chain with its fall-back, a
// format check for diagnostics, and TextureLRU, the bounded cache of parked textures.
//
// GUI thread only; the GL functions need the overlay's context current.
#include <QOpenGLFunctions_3_3_Core>

#include <list>
#include <optional>
#include <string>
#include <utility>

#include "animations/general/gl_objects.h"

namespace osbn::anim {

namespace texture_utils {

inline constexpr double MIPMAP_LOD_BIAS = 0.05;
inline constexpr GLenum BPTC_UNORM = 0x8E8C;  // GL_COMPRESSED_RGBA_BPTC_UNORM

void set_mipmaps_enabled(bool enabled);
bool mipmaps_enabled();

// True at start; cleared for the rest of the process by the BC7 probe or by a real texture that
// gets no mip level 1.
bool MIPMAP_USE_BC7();
void set_mipmap_use_bc7_for_test(bool on);

// Diagnostic switch (off unless a developer turns it on).
bool DEBUG_TEX_VERIFY();
void set_debug_tex_verify(bool on);

// GL_RGBA8 while mipmapping without BC7, BC7 (encoded by the driver at upload) otherwise; always
// GL_RGBA8 on a software rasteriser (see probe_bc7_mipmaps).
GLenum body_internal_format();
// Set by the probe when the renderer decodes compressed texels in software.
bool software_rasteriser();
void set_software_rasteriser_for_test(bool on);
// GL_LINEAR_MIPMAP_LINEAR while the mipmap mode is on, GL_LINEAR otherwise.
GLint body_min_filter();

// After glTexImage2D on the bound GL_TEXTURE_2D: the mip chain, LOD bias and anisotropy while the
// mipmap mode is on; a texture that gets no level 1 falls back to linear (and BC7 is given up).
// Never throws.
void finish_body_mipmaps(double lod_bias = MIPMAP_LOD_BIAS);

// Once after the context exists: uploads a small BC7 texture with mipmaps and clears the BC7
// switch when it gets no level 1 or raises a GL error. Returns whether BC7 mipmaps work.
// It also notes a software rasteriser (llvmpipe, softpipe, swrast): there BC7 saves no video
// memory and every sampled texel is decoded on the CPU (a demo body with its shadow takes
// seconds per frame), so body textures stay RGBA8.
// Runs once per process; later calls return the first result without GL work.
bool probe_bc7_mipmaps();
// For tests: lets the next probe_bc7_mipmaps() run again.
void reset_bc7_probe_for_test();

struct TextureFormatInfo {
    GLenum actual_fmt = 0;
    std::string actual_fmt_name;
    bool is_compressed = false;
    long long size_bytes = 0;
    double size_mb = 0.0;
    std::optional<bool> matches_request;
};
// Binds `tex`, reads level 0, unbinds (also when a query fails, which then throws) and logs one
// "[TEX-VERIFY] ..." line.
TextureFormatInfo verify_texture_format(GLuint tex, const std::string& label = "texture",
                                        std::optional<GLenum> requested_fmt = std::nullopt);

}  // namespace texture_utils

// Bounded cache of GL texture names keyed by path. A name lives either here or in the caller's
// slot, never both: get() hands ownership back, put() takes it. The cache remembers the context
// of its textures: once that context is gone its entries are forgotten, never deleted.
class TextureLRU {
public:
    explicit TextureLRU(int cap = 6);
    // Removes and returns the texture parked under `path`.
    std::optional<GLuint> get(const std::string& path);
    // Parks `tex` under `path` as the newest entry (0 does nothing; an empty path frees `tex`);
    // frees a texture already parked there, then the oldest ones beyond the capacity.
    void put(const std::string& path, GLuint tex);
    // Frees every parked texture.
    void clear();
    size_t size() const {
        drop_if_context_gone();
        return entries_.size();
    }
    int capacity() const { return cap_; }
    bool contains(const std::string& path) const;

private:
    void free_texture(GLuint tex) const;
    void drop_if_context_gone() const;
    int cap_;
    mutable std::list<std::pair<std::string, GLuint>> entries_;  // oldest first
    mutable gl::ContextLifePtr life_;                            // where the entries were made
};

}  // namespace osbn::anim
