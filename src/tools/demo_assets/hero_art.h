#pragma once
// Procedural art of the four heroes. Every function paints one layer on a full character
// canvas, so the layers line up when each is drawn on its crop of the same display box.
#include <QImage>
#include <QPointF>
#include <QRect>

#include <string>

#include "tools/demo_assets/characters.h"

namespace osbn::demo {

// Landmarks of a standing hero on the canvas (y grows downward).
struct HeroFigure {
    explicit HeroFigure(const Build& b);
    const Build& b;
    double cx = CANVAS_W / 2.0;
    double sole, ankle, knee, crotch, hip, waist, chest, shoulder, neck_base, chin, head_cy, head_top;
    double leg_off;  // horizontal offset of each leg's centre line at the hip
    QPointF joint(int side) const;  // shoulder joint (side -1 = screen left, +1 = screen right)
    QPointF elbow(int side) const;
    QPointF wrist(int side) const;
    QPointF hand(int side) const;
    QPointF badge_centre() const;
    double leg_x(int side, double y) const;  // centre line of a leg
};

enum class HandPose { Open, FlowerLeft, FlowerRight };

QImage hero_body(const CharacterSpec& c);
QImage hero_feet(const CharacterSpec& c);
QImage hero_head(const CharacterSpec& c);
QImage hero_eyes(const CharacterSpec& c);
QImage hero_hair(const CharacterSpec& c);       // in front of the head
QImage hero_back_hair(const CharacterSpec& c);  // behind the body (may be empty)
QImage hero_arm(const CharacterSpec& c, int side);
QImage hero_hands(const CharacterSpec& c, HandPose pose);
QImage hero_cape(const CharacterSpec& c, const QColor& cloth, const QColor& dark, int pattern);
QImage hero_fur_collar(const CharacterSpec& c);
// A held or worn prop drawn by the layer kind `layer` (axe_sway, mace_sway, shield_sway,
// pendant_sway, glow_blade, flame_blade, blade_lightning, mage_glow).
QImage hero_prop(const CharacterSpec& c, const std::string& layer);
QImage hero_rune(const CharacterSpec& c);
QImage hero_spell_star(const CharacterSpec& c);

// Badge and banner pictures (any character), each painted in the box the effect crops.
QPointF hero_badge_centre(const CharacterSpec& c);
QRect hero_banner_box(const CharacterSpec& c);
QRect badge_box(QPointF centre);
QImage badge_frame(const CharacterSpec& c, const QRect& box, bool gold);
QImage badge_picture(const CharacterSpec& c, const QRect& box, int motif);  // 0 star, 1 leaf, 2 crown
QImage banner_post(const CharacterSpec& c, const QRect& cloth, bool iron);   // full canvas
QImage banner_cloth(const CharacterSpec& c, const QRect& cloth, const QColor& colour);
QImage banner_picture(const CharacterSpec& c, const QRect& cloth, int motif);  // 0 lion, 1 tree, 2 wave

// Breathing weights (red channel) over `rect`: chest and shoulders move, hips and legs stay.
QImage hero_body_mask(const CharacterSpec& c, const QRect& rect);
// Feet: the boot tops breathe with the legs, the soles stay planted.
QImage hero_feet_mask(const CharacterSpec& c, const QRect& rect);

}  // namespace osbn::demo
