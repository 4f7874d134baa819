#pragma once
// A renderer kind as the layer table sees it: its class name, its dotted module name (the name a
// spell or a definition uses for it) and the factory that builds one renderer.
//
// Each family folder under animations/ lists its kinds in one function (`<family>_kinds()`),
// and the layer table takes those lists up explicitly: a static library drops objects that only
// register themselves, so no kind registers itself.
#include <memory>
#include <string>

#include "animations/general/layer_renderer.h"

namespace osbn::anim {

using RendererFactory = RendererPtr (*)(const RendererArgs&);

struct RendererKind {
    std::string cls;
    std::string module;  // dotted module name ("animations.general.cape_uv")
    RendererFactory factory;
};

template <class T>
RendererPtr make_kind(const RendererArgs& args) {
    return std::make_shared<T>(args);
}

}  // namespace osbn::anim
