#pragma once
// The layer table: every layer the overlay can build, the source unit and class of the renderer
// kind that draws it, and the factories of the renderer kinds built into the program.
//
// Adding a renderer kind: implement it in its family folder (animations/<family>/) and add it to
// that family's list; a new family's list is taken up once in renderer_kinds() in layer_table.cpp. A row whose kind has no factory is skipped at start with
// "[Overlay] Failed to load layer <name>: ..." like any other construction failure.
#include <string>
#include <vector>

#include "animations/general/renderer_kind.h"

namespace osbn::overlay {

struct LayerRow {
    const char* layer;  // layer name (an effect's `layer` value or name)
    const char* unit;   // source unit of the renderer kind
    const char* cls;    // renderer class name
};

// The 85 rows, in construction and registry order.
const std::vector<LayerRow>& LAYER_MODULES();

using RendererFactory = anim::RendererFactory;
using RendererKind = anim::RendererKind;

// Every renderer kind built into the program: the layer kinds of the table that exist so far,
// and the spell renderers that brain-state spells may name.
const std::vector<RendererKind>& renderer_kinds();

// Factory for a class name, nullptr when no such kind is built in.
RendererFactory find_factory(const std::string& cls);

// Classes of a dotted module, in ascending order of name; empty when the module is unknown.
std::vector<const RendererKind*> module_classes(const std::string& module);

// Builds the renderer of one row: the breathing row gets the core definition path as well.
// Throws std::runtime_error when the row's kind is not built into the program.
anim::RendererPtr build_layer(const LayerRow& row, const anim::RendererArgs& args);

// For tests: replace the kind list (nullptr restores the built-in list).
void set_renderer_kinds_for_test(const std::vector<RendererKind>* kinds);

using anim::make_kind;

}  // namespace osbn::overlay
