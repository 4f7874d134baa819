#pragma once
// Spell pictures of the character's visuals data painted with a QPainter: persistent assets on
// every pass, timed instances until their duration has passed, layer by layer.
#include <QPixmap>

#include <map>
#include <string>
#include <vector>

#include "base/json_io.h"

class QPainter;

namespace osbn {

// Seconds of the wall clock (the clock of instance start times).
double wall_seconds();

// The visuals data as the host holds it (filled by the visuals reader).
struct SpellRefs {
    const json& sorted_layers;                    // layer ids in paint order, first = bottom
    const json& assets;                           // asset name -> record
    const std::map<std::string, QPixmap>& images; // asset name -> picture
    json& active_spells;                          // asset name -> [instance records]
    int win_w, win_h;                             // canvas size (WIN_WIDTH, WIN_HEIGHT)
};

// An owning set of the same data (tests, tools).
struct PainterSpells {
    json sorted_layers = json::array();
    json assets = json::object();
    std::map<std::string, QPixmap> images;
    json active_spells = json::object();
    int win_w = 1200, win_h = 2600;
    SpellRefs refs() { return SpellRefs{sorted_layers, assets, images, active_spells, win_w, win_h}; }
};

// Paints one instance; true when it has finished (nothing painted then). Throws
// std::invalid_argument on a record value that is not a number.
bool draw_spell_instance(QPainter& painter, const SpellRefs& spells, const std::string& asset_name,
                         const json& cfg, double now, double start_time, double off_x, double off_y,
                         double scale);

// One pass over every layer; drops finished instances from `active_spells`.
void draw_spells_qp(QPainter& painter, const SpellRefs& spells, double now = wall_seconds());

}  // namespace osbn
