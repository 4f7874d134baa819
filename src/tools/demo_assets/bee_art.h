#pragma once
// Procedural art of the bee: the egg with its nest and phases, and the hatched forms (thorax,
// head, abdomen, wings, legs, antennae, proboscis), each layer on a full character canvas.
#include <QImage>
#include <QPointF>
#include <QRect>

#include <string>

#include "tools/demo_assets/characters.h"

namespace osbn::demo {

// Placement of the hatched bee on the canvas; `form` scales and decorates it.
struct BeeFigure {
    explicit BeeFigure(const std::string& form);
    double k;          // size factor (form_1 = 1)
    bool queen;        // the grown form wears a crown and darker bands
    QPointF thorax, head, upper_abd, lower_abd;
    QPointF at(double dx, double dy) const;  // thorax-relative point, scaled
};

QImage bee_thorax(const CharacterSpec& c, const BeeFigure& f);         // the breathing body
QImage bee_thorax_mask(const BeeFigure& f, const QRect& rect);
QImage bee_thorax_fur(const CharacterSpec& c, const BeeFigure& f);     // collar of fur on the thorax
QImage bee_head(const CharacterSpec& c, const BeeFigure& f);
QImage bee_abdomen(const CharacterSpec& c, const BeeFigure& f, bool upper);
QImage bee_wing(const CharacterSpec& c, const BeeFigure& f, bool upper, int side);
// Leg pieces: row 0 top, 1 mid, 2 bottom; segment 1 (at the body) to 3 (the foot).
QImage bee_leg(const CharacterSpec& c, const BeeFigure& f, int row, int side, int segment);
// Antenna pieces: base or tip; `second` is the inner pair.
QImage bee_antenna(const CharacterSpec& c, const BeeFigure& f, bool tip, int side, bool second);
QImage bee_antenna_glue(const CharacterSpec& c, const BeeFigure& f, bool tip, int side, bool second);
QImage bee_proboscis(const CharacterSpec& c, const BeeFigure& f);
QImage bee_crown(const CharacterSpec& c, const BeeFigure& f, bool gold);
QImage bee_lure_bloom(const CharacterSpec& c, const BeeFigure& f, int kind);  // 0 daisy, 1 rose, 2 lily
QImage bee_rune(const CharacterSpec& c, const BeeFigure& f);
QImage bee_spell_star(const CharacterSpec& c, const BeeFigure& f);

// The egg: `phase` 0 is the plain shell, 1..4 the temperature phases.
QImage egg_shell(const CharacterSpec& c, int phase);
QImage egg_inside(const CharacterSpec& c, int phase);
QImage egg_nest(const CharacterSpec& c);
QImage egg_mask(const QRect& rect);
QImage nest_mask(const QRect& rect);

}  // namespace osbn::demo
