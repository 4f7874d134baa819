#include "animations/general/layer_renderer.h"

#include "animations/general/gl_objects.h"

namespace osbn::anim {

// ---- LayerRegistry ----

LayerRenderer* LayerRegistry::get(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : entries_[it->second].second.get();
}

RendererPtr LayerRegistry::shared(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

void LayerRegistry::add(const std::string& name, RendererPtr r) {
    auto it = index_.find(name);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(r);
        return;
    }
    index_[name] = entries_.size();
    entries_.emplace_back(name, std::move(r));
}

void LayerRegistry::remove(const std::string& name) {
    auto it = index_.find(name);
    if (it == index_.end()) return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].first] = i;
}

void LayerRegistry::clear() {
    entries_.clear();
    index_.clear();
}

std::vector<std::string> LayerRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

// ---- LayerRenderer ----

LayerRenderer::LayerRenderer(const RendererArgs& args)
    : anim_state(std::make_shared<AnimState>()),
      args_(args),
      viewport_w_(args.viewport_w),
      viewport_h_(args.viewport_h) {}

LayerRenderer::~LayerRenderer() = default;

void LayerRenderer::reload_textures(bool force) {
    if (reload_held_) return;
    do_reload_textures(force);
}

void LayerRenderer::keep_cfg_object(JsonPtr cfg) {
    if (!cfg || !cfg->is_object() || cfg->empty())
        hunter_cfg_ = std::make_shared<json>(json::object());
    else
        hunter_cfg_ = std::move(cfg);
}

void LayerRenderer::purge_gl() {
    if (!release_gl()) cleanup();
    gl::sweep();
}

}  // namespace osbn::anim
