#pragma once
// One texture a renderer draws with, chosen by file path: the texture in use, the textures
// parked for a swap back (TextureLRU), the paths whose upload failed (not retried every frame),
// and counters of uploads and reuses for tests. Every body-part renderer holds one slot per
// texture role (picture, mask, inside, ...); the upload itself is the caller's (its flavour of
// wrap, filters and format under the texture policy of texture_utils).
//
// GUI thread only, with the overlay's context current for anything that uploads or frees.
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "animations/general/gl_objects.h"
#include "animations/general/texture_utils.h"

namespace osbn::anim {

class TextureSlot {
public:
    using Upload = std::function<gl::Texture(const std::string& path)>;

    // `parked` textures are kept for a swap back; 0 keeps none (a displaced texture is freed).
    explicit TextureSlot(int parked = 6) : lru_(parked > 0 ? parked : 1), parks_(parked > 0) {}

    // The texture in use (0 when none, or its context is gone).
    GLuint id() const { return tex_.id(); }
    operator GLuint() const { return id(); }
    // The path of the texture in use, or of the selection still waiting for its upload.
    const std::optional<std::string>& path() const { return path_; }
    bool loaded() const { return id() != 0; }

    // Swaps to `path` as one step: the same path keeps its texture; a parked texture of `path`
    // comes back; otherwise `upload` runs. The texture displaced is parked under its own path.
    // A failed upload leaves the texture in use as it was, marks the path failed and rethrows;
    // a path marked failed returns false without trying again.
    bool ensure(const std::string& path, const Upload& upload);

    // Two-step swap: select() parks the texture in use under its path and takes a parked one of
    // `path` if any (true when the slot now holds a texture); load() uploads the selected path
    // when nothing came back (a failure marks the path and rethrows).
    bool select(const std::string& path);
    void load(const Upload& upload);

    // Frees the texture in use and selects `path` without looking at the parked ones (a forced
    // reload uploads it again).
    void reset_to(const std::string& path) {
        tex_.reset();
        path_ = path;
    }
    // Forgets the path and frees the parked textures (the mipmap mode changed).
    void invalidate();
    // Frees everything the slot holds and forgets the path.
    void release();

    bool failed(const std::string& path) const { return failed_.count(path) != 0; }
    void forget_failures() { failed_.clear(); }

    TextureLRU& parked() { return lru_; }
    const TextureLRU& parked() const { return lru_; }

    int uploads = 0;  // textures uploaded by this slot
    int reuses = 0;   // swaps served from the parked textures

private:
    void park_current();
    gl::Texture tex_;
    std::optional<std::string> path_;
    TextureLRU lru_;
    bool parks_;
    std::set<std::string> failed_;
};

}  // namespace osbn::anim
