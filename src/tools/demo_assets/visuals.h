#pragma once
// visuals.json of a character (spell templates, a persistent spell, painter pictures) and the
// pictures it names, plus the plus-one reward picture.
#include <QImage>

#include "tools/demo_assets/asset_writer.h"
#include "tools/demo_assets/characters.h"

namespace osbn::demo {

// Spell renderer modules the visuals name: a particle burst and a persistent bloom aura drawn
// by the program's own renderer modules (looked up in its registry by dotted name).
inline constexpr const char* SPELL_MODULE_BURST = "animations.general.glitter_emit_uv";
inline constexpr const char* SPELL_MODULE_AURA = "animations/general/bloom_uv.py";

void write_visuals(AssetWriter& w, const CharacterSpec& c);

// Where the crest is painted (canvas pixels of its top-left corner) and at what scale.
inline constexpr double CREST_SCALE = 0.4;
struct CrestPlace {
    int x, y;
};
CrestPlace crest_place(const CharacterSpec& c);
QImage plus_one_picture(const CharacterSpec& c);

}  // namespace osbn::demo
