#include "animations/general/texture_slot.h"

namespace osbn::anim {

void TextureSlot::park_current() {
    if (!tex_) {
        tex_.reset();
        return;
    }
    if (parks_ && path_ && !path_->empty())
        lru_.put(*path_, tex_.release());
    else
        tex_.reset();
}

bool TextureSlot::ensure(const std::string& path, const Upload& upload) {
    if (failed(path)) return false;
    if (path_ == path && tex_) return true;
    if (const auto cached = lru_.get(path); cached && *cached) {
        if (path_ != path) park_current();
        tex_ = gl::Texture::adopt(*cached);
        path_ = path;
        ++reuses;
        return true;
    }
    gl::Texture fresh;
    try {
        fresh = upload(path);
    } catch (...) {
        failed_.insert(path);
        throw;
    }
    ++uploads;
    if (path_ != path) park_current();
    tex_ = std::move(fresh);  // an earlier texture of the same path is freed
    path_ = path;
    return true;
}

bool TextureSlot::select(const std::string& path) {
    if (path_ == path && tex_) return true;
    const auto cached = lru_.get(path);
    if (path_ != path) park_current();
    tex_ = gl::Texture::adopt(cached.value_or(0));
    if (tex_) ++reuses;
    path_ = path;
    return loaded();
}

void TextureSlot::load(const Upload& upload) {
    if (tex_ || !path_) return;
    try {
        tex_ = upload(*path_);
    } catch (...) {
        failed_.insert(*path_);
        throw;
    }
    ++uploads;
}

void TextureSlot::invalidate() {
    path_.reset();
    lru_.clear();
}

void TextureSlot::release() {
    tex_.reset();
    lru_.clear();
    path_.reset();
}

}  // namespace osbn::anim
