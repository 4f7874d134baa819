#include "tools/demo_assets/hero_art.h"

#include <QFont>
#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

#include "tools/demo_assets/art_util.h"

namespace osbn::demo {

HeroFigure::HeroFigure(const Build& build) : b(build) {
    const double H = b.height;
    sole = SOLE_Y;
    ankle = sole - 0.062 * H;
    knee = sole - 0.275 * H;
    crotch = sole - 0.47 * H;
    hip = sole - 0.505 * H;
    waist = sole - 0.585 * H;
    chest = sole - 0.695 * H;
    shoulder = sole - 0.79 * H;
    neck_base = sole - 0.805 * H;
    chin = neck_base - 0.022 * H;
    head_cy = chin - b.head_h;
    head_top = head_cy - b.head_h - 18;
    leg_off = b.hip * 0.5;
}

QPointF HeroFigure::joint(int s) const { return {cx + s * b.shoulder * 0.84, shoulder + 52}; }
QPointF HeroFigure::elbow(int s) const { return {cx + s * (b.shoulder * 0.96 + 6), waist - 8}; }
QPointF HeroFigure::wrist(int s) const { return {cx + s * (b.hip + 52), hip + 28}; }
QPointF HeroFigure::hand(int s) const { return wrist(s) + QPointF(s * 6, b.shoulder * 0.2); }
QPointF HeroFigure::badge_centre() const { return {cx + b.chest * 0.46, chest - 46}; }
double HeroFigure::leg_x(int s, double y) const {
    const double t = std::clamp((y - hip) / (ankle - hip), 0.0, 1.0);
    return cx + s * leg_off * (1.0 - 0.2 * t);
}

namespace {

void legs(QPainter& p, const CharacterSpec& c, const HeroFigure& f) {
    const Build& b = c.build;
    for (int s : {-1, 1}) {
        const double mid = (f.knee + f.ankle) / 2.0 - 30;
        std::vector<QPointF> pts = {
            {f.leg_x(s, f.hip) + s * b.thigh * 1.1, f.hip - 10},
            {f.leg_x(s, f.crotch + 60) + s * b.thigh, f.crotch + 60},
            {f.leg_x(s, f.knee - 70) + s * b.knee * 1.15, f.knee - 70},
            {f.leg_x(s, f.knee) + s * b.knee, f.knee},
            {f.leg_x(s, mid) + s * b.calf, mid},
            {f.leg_x(s, f.ankle + 24) + s * b.ankle, f.ankle + 24},
            {f.leg_x(s, f.ankle + 24) - s * b.ankle * 0.95, f.ankle + 24},
            {f.leg_x(s, mid) - s * b.calf * 0.8, mid},
            {f.leg_x(s, f.knee) - s * b.knee * 0.9, f.knee},
            {f.leg_x(s, f.crotch + 60) - s * b.thigh * 0.85, f.crotch + 60},
            {f.cx + s * 4, f.crotch},
        };
        const QPainterPath leg = smooth_closed(pts, 0.8);
        shade_fill(p, leg, c.pal.secondary, c.pal.outline);
        // Knee: a steel cop for the armoured, a darker patch otherwise.
        const QPointF kc(f.leg_x(s, f.knee), f.knee - 6);
        p.setPen(QPen(c.pal.outline, 3));
        if (b.pauldrons) {
            QRadialGradient g(kc - QPointF(10, 10), b.knee * 1.2);
            g.setColorAt(0, c.pal.metal.lighter(125));
            g.setColorAt(1, c.pal.metal_dark);
            p.setBrush(g);
            p.drawEllipse(kc, b.knee * 1.05, b.knee * 0.8);
        } else {
            soft_spot(p, leg, kc, b.knee * 1.1, with_alpha(c.pal.secondary_dark, 150));
        }
        // A seam down the leg.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(with_alpha(c.pal.secondary_dark, 180), 3));
        p.drawPath(smooth_open({{f.leg_x(s, f.crotch + 40) + s * b.thigh * 0.35, f.crotch + 40},
                                {f.leg_x(s, f.knee) + s * b.knee * 0.4, f.knee + 30},
                                {f.leg_x(s, f.ankle) + s * b.ankle * 0.35, f.ankle + 10}}));
    }
}

QPainterPath torso_path(const HeroFigure& f, double hem_extra) {
    const Build& b = f.b;
    return symmetric_shape(f.cx, {
        {b.neck * 0.95, f.neck_base - 4},
        {b.shoulder * 0.62, f.shoulder - 12},
        {b.shoulder * 0.93, f.shoulder + 6},
        {b.shoulder, f.shoulder + 42},
        {b.shoulder * 0.93, f.shoulder + 98},
        {b.chest, f.chest},
        {b.waist + (b.chest - b.waist) * 0.35, (f.chest + f.waist) / 2},
        {b.waist, f.waist},
        {b.hip, f.hip},
        {b.hip * 0.99, f.crotch + 30 + hem_extra},
        {b.hip * 0.45, f.crotch + 44 + hem_extra},
    }, 0.85);
}

void robe_skirt(QPainter& p, const CharacterSpec& c, const HeroFigure& f) {
    const Build& b = c.build;
    std::vector<QPointF> right = {
        {b.waist, f.waist}, {b.hip * 1.08, f.hip}, {b.robe_hem * 0.8, f.knee},
        {b.robe_hem, f.ankle + 40}, {b.robe_hem * 0.55, f.ankle + 52}, {b.robe_hem * 0.2, f.ankle + 44},
    };
    const QPainterPath skirt = symmetric_shape(f.cx, right, 0.8);
    shade_fill(p, skirt, c.pal.primary, c.pal.outline);
    // Folds.
    Rng rng(seed_of(c.id + "robe"));
    p.setBrush(Qt::NoBrush);
    for (int i = -3; i <= 3; ++i) {
        const double x0 = f.cx + i * b.waist * 0.28;
        const double x1 = f.cx + i * b.robe_hem * 0.28 + rng.uniform(-10, 10);
        p.setPen(QPen(with_alpha(c.pal.primary_dark, 150), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(smooth_open({{x0, f.hip + 30}, {(x0 + x1) / 2 + rng.uniform(-8, 8), f.knee}, {x1, f.ankle + 30}}));
    }
    // Hem trim.
    p.setPen(QPen(c.pal.metal, 10, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(smooth_open({{f.cx - b.robe_hem * 0.97, f.ankle + 38}, {f.cx - b.robe_hem * 0.5, f.ankle + 50},
                            {f.cx, f.ankle + 42}, {f.cx + b.robe_hem * 0.5, f.ankle + 50},
                            {f.cx + b.robe_hem * 0.97, f.ankle + 38}}));
    // Front panel in the secondary colour.
    const QPainterPath panel = symmetric_shape(f.cx, {{b.waist * 0.35, f.waist}, {b.robe_hem * 0.3, f.ankle + 44}}, 0.3);
    shade_fill(p, panel, c.pal.secondary, c.pal.outline, 3);
}

void belt(QPainter& p, const CharacterSpec& c, const HeroFigure& f) {
    const Build& b = c.build;
    const double y = f.waist + 18;
    const double w = b.waist + 8;
    QPainterPath band;
    band.addRoundedRect(QRectF(f.cx - w, y - 18, 2 * w, 36), 10, 10);
    shade_fill(p, band, c.pal.secondary_dark.lighter(140), c.pal.outline, 3);
    QPainterPath buckle;
    buckle.addRoundedRect(QRectF(f.cx - 26, y - 24, 52, 48), 8, 8);
    shade_fill(p, buckle, c.pal.metal, c.pal.outline, 3);
    p.setPen(QPen(c.pal.metal_dark, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(f.cx - 14, y - 12, 28, 24), 4, 4);
}

void torso_details(QPainter& p, const CharacterSpec& c, const HeroFigure& f, const QPainterPath& torso) {
    const Build& b = c.build;
    const Palette& pal = c.pal;
    if (b.bare_chest) {
        // Muscle shading, then crossed straps and a hide kilt.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(with_alpha(pal.skin_dark, 170), 5, Qt::SolidLine, Qt::RoundCap));
        for (int s : {-1, 1}) {
            p.drawPath(smooth_open({{f.cx + s * 8, f.chest - 70}, {f.cx + s * b.chest * 0.55, f.chest - 4},
                                    {f.cx + s * b.chest * 0.85, f.chest - 50}}));
            for (int k = 0; k < 3; ++k) {
                const double y = f.chest + 50 + k * 55;
                p.drawLine(QPointF(f.cx + s * 10, y), QPointF(f.cx + s * b.waist * 0.45, y + 6));
            }
        }
        p.drawLine(QPointF(f.cx, f.chest - 40), QPointF(f.cx, f.waist - 10));
        for (int s : {-1, 1}) {
            const QPainterPath strap = limb({{f.cx + s * b.shoulder * 0.6, f.shoulder + 4},
                                              {f.cx, f.chest + 10},
                                              {f.cx - s * b.waist * 0.9, f.waist + 4}},
                                             {16, 16, 16});
            shade_fill(p, strap, pal.secondary, pal.outline, 3);
        }
        QPainterPath ring;
        ring.addEllipse(QPointF(f.cx, f.chest + 10), 22, 22);
        shade_fill(p, ring, pal.metal, pal.outline, 3);
        const QPainterPath kilt = symmetric_shape(f.cx, {{b.waist * 1.02, f.waist + 10}, {b.hip * 1.1, f.hip + 20},
                                                          {b.hip * 1.05, f.crotch + 95}, {b.hip * 0.3, f.crotch + 80}}, 0.6);
        shade_fill(p, kilt, pal.primary, pal.outline);
        Rng rng(seed_of(c.id + "kilt"));
        p.setPen(QPen(with_alpha(pal.primary_dark, 200), 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 14; ++i) {
            const double x = f.cx - b.hip + i * (2 * b.hip / 13.0);
            p.drawLine(QPointF(x, f.hip + rng.uniform(0, 40)), QPointF(x + rng.uniform(-6, 6), f.crotch + 80 + rng.uniform(-10, 10)));
        }
        belt(p, c, f);
        return;
    }
    if (b.pauldrons) {
        // Breastplate highlight, tabard and belt.
        const QPainterPath plate = symmetric_shape(f.cx, {{b.chest * 0.2, f.shoulder + 60}, {b.chest * 0.78, f.shoulder + 110},
                                                           {b.chest * 0.8, f.chest + 30}, {b.waist * 0.6, f.waist - 30}}, 0.8);
        shade_fill(p, plate, pal.primary.lighter(112), with_alpha(pal.outline, 160), 3);
        soft_spot(p, plate, QPointF(f.cx - b.chest * 0.35, f.chest - 60), b.chest * 0.6, QColor(255, 255, 255, 90));
        const QPainterPath tabard = symmetric_shape(f.cx, {{b.chest * 0.3, f.chest - 10}, {b.waist * 0.42, f.waist},
                                                            {b.hip * 0.45, f.crotch + 110}, {b.hip * 0.1, f.crotch + 130}}, 0.4);
        shade_fill(p, tabard, pal.cape, pal.outline, 3);
        // A gold chevron on the tabard.
        p.setPen(QPen(pal.accent, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(f.cx - 32, f.hip + 40), QPointF(f.cx, f.hip + 10), QPointF(f.cx + 32, f.hip + 40)}));
        belt(p, c, f);
        return;
    }
    if (b.robe) {
        // Crossed collar, a sash and metal trims.
        p.setPen(QPen(pal.metal, 9, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(smooth_open({{f.cx - b.neck * 1.4, f.neck_base + 2}, {f.cx + b.chest * 0.1, f.chest - 30}, {f.cx + b.waist * 0.5, f.waist}}));
        p.drawPath(smooth_open({{f.cx + b.neck * 1.4, f.neck_base + 2}, {f.cx + 6, f.chest - 50}}));
        const QPainterPath sash = symmetric_shape(f.cx, {{b.waist * 1.02, f.waist - 16}, {b.waist * 1.04, f.waist + 30}}, 0.2);
        shade_fill(p, sash, pal.secondary, pal.outline, 3);
        QPainterPath gem;
        gem.addEllipse(QPointF(f.cx, f.waist + 7), 16, 16);
        shade_fill(p, gem, pal.accent, pal.outline, 3);
        soft_spot(p, torso, QPointF(f.cx - b.chest * 0.4, f.chest - 60), b.chest * 0.7, QColor(255, 255, 255, 50));
        return;
    }
    // Leather jerkin: laces, a collar and a belt with a pouch.
    const QPainterPath collar = symmetric_shape(f.cx, {{b.neck * 1.1, f.neck_base - 6}, {b.shoulder * 0.55, f.shoulder + 10},
                                                        {b.chest * 0.25, f.shoulder + 70}}, 0.6);
    shade_fill(p, collar, pal.secondary, pal.outline, 3);
    p.setPen(QPen(pal.accent, 4, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 5; ++k) {
        const double y = f.shoulder + 90 + k * 34;
        p.drawLine(QPointF(f.cx - 18, y), QPointF(f.cx + 18, y + 16));
        p.drawLine(QPointF(f.cx + 18, y), QPointF(f.cx - 18, y + 16));
    }
    p.setPen(QPen(with_alpha(pal.primary_dark, 200), 4));
    p.drawLine(QPointF(f.cx, f.shoulder + 80), QPointF(f.cx, f.crotch + 30));
    soft_spot(p, torso, QPointF(f.cx - b.chest * 0.4, f.chest - 60), b.chest * 0.7, QColor(255, 255, 255, 60));
    belt(p, c, f);
    QPainterPath pouch;
    pouch.addRoundedRect(QRectF(f.cx + b.waist * 0.45, f.waist + 30, 60, 70), 12, 12);
    shade_fill(p, pouch, pal.secondary, pal.outline, 3);
}

QPainterPath head_path(const HeroFigure& f) {
    const Build& b = f.b;
    const double hw = b.head_w, hh = b.head_h, y = f.head_cy;
    return symmetric_shape(f.cx, {
        {0, y - hh}, {hw * 0.72, y - hh * 0.85}, {hw * 0.96, y - hh * 0.35}, {hw, y + hh * 0.08},
        {hw * 0.82, y + hh * 0.6}, {hw * 0.36, y + hh * 0.94}, {0.0, y + hh},
    }, 0.9);
}

QPointF eye_centre(const HeroFigure& f, int s) { return {f.cx + s * f.b.head_w * 0.4, f.head_cy - f.b.head_h * 0.04}; }

}  // namespace

QImage hero_body(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const Palette& pal = c.pal;
    // Neck first, under the collar.
    QPainterPath neck;
    neck.addRoundedRect(QRectF(f.cx - c.build.neck, f.chin - 34, 2 * c.build.neck, f.neck_base - f.chin + 60), 18, 18);
    shade_fill(p, neck, pal.skin, pal.outline, 3);
    soft_spot(p, neck, QPointF(f.cx, f.chin - 10), c.build.neck * 1.4, with_alpha(pal.skin_dark, 200));
    if (c.build.robe) robe_skirt(p, c, f);
    else legs(p, c, f);
    const QPainterPath torso = torso_path(f, c.build.robe ? 0 : 6);
    shade_fill(p, torso, c.build.bare_chest ? pal.skin : pal.primary, pal.outline);
    torso_details(p, c, f, torso);
    // Shoulder caps: pauldrons for the armoured, a rounded seam otherwise.
    for (int s : {-1, 1}) {
        const QPointF sc(f.cx + s * c.build.shoulder * 0.82, f.shoulder + 40);
        if (c.build.pauldrons) {
            QPainterPath pd;
            pd.addEllipse(sc, c.build.shoulder * 0.3, c.build.shoulder * 0.24);
            shade_fill(p, pd, pal.metal, pal.outline, 4);
            p.setPen(QPen(pal.accent, 5));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(sc.x() - c.build.shoulder * 0.24, sc.y() - c.build.shoulder * 0.18,
                             c.build.shoulder * 0.48, c.build.shoulder * 0.36), 20 * 16, 140 * 16);
        } else if (!c.build.bare_chest) {
            p.setPen(QPen(with_alpha(pal.primary_dark, 200), 4));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(sc.x() - 50, sc.y() - 30, 100, 90), (s < 0 ? 90 : -30) * 16, 120 * 16);
        }
    }
    return img;
}

QImage hero_body_mask(const CharacterSpec& c, const QRect& rect) {
    const HeroFigure f(c.build);
    const double reach = c.build.shoulder + 24;
    return weight_mask(rect, [&](double x, double y) {
        // Full weight over shoulders and chest, fading out through the belly; hips and legs stay.
        const double vertical = smoothstep(f.neck_base - 80, f.shoulder + 10, y) * (1.0 - smoothstep(f.chest + 30, f.hip - 10, y));
        const double horizontal = 1.0 - smoothstep(reach, reach + 46, std::abs(x - f.cx));
        return vertical * horizontal;
    });
}

QImage hero_feet(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const double top = b.robe ? f.sole - 96 : f.ankle - 84;
    for (int s : {-1, 1}) {
        const double x = f.leg_x(s, f.ankle) + s * 4;
        const double ws = b.ankle * 1.28;
        const QPainterPath shaft = symmetric_shape(x, {{ws, top}, {ws * 0.98, f.sole - 80}, {ws * 1.05, f.sole - 44}}, 0.5);
        shade_fill(p, shaft, c.pal.boots, c.pal.outline);
        const QPointF toe(x + s * 10, f.sole - 34);
        QPainterPath foot;
        foot.addEllipse(toe, b.ankle * 1.62, 40);
        shade_fill(p, foot, c.pal.boots, c.pal.outline);
        soft_spot(p, foot, toe + QPointF(-12, -14), b.ankle * 1.1, QColor(255, 255, 255, 70));
        // Sole and cuff.
        p.setPen(QPen(c.pal.boots_dark, 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(toe.x() - b.ankle * 1.45, f.sole - 6), QPointF(toe.x() + b.ankle * 1.45, f.sole - 6));
        QPainterPath cuff;
        cuff.addRoundedRect(QRectF(x - ws - 6, top - 4, 2 * ws + 12, 30), 10, 10);
        shade_fill(p, cuff, b.pauldrons ? c.pal.metal : c.pal.boots_dark.lighter(150), c.pal.outline, 3);
        // Laces or straps.
        p.setPen(QPen(with_alpha(c.pal.boots_dark, 230), 4));
        for (int k = 0; k < 3; ++k) {
            const double y = top + 44 + k * 22;
            if (y > f.sole - 70) break;
            p.drawLine(QPointF(x - ws * 0.6, y), QPointF(x + ws * 0.6, y + 6));
        }
    }
    return img;
}

QImage hero_feet_mask(const CharacterSpec&, const QRect& rect) {
    const double top = rect.top(), h = rect.height();
    return weight_mask(rect, [=](double, double y) { return 1.0 - smoothstep(top + h * 0.05, top + h * 0.55, y); });
}

QImage hero_head(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    const Palette& pal = c.pal;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    // Ears behind the face outline.
    for (int s : {-1, 1}) {
        QPainterPath ear;
        ear.addEllipse(QPointF(f.cx + s * b.head_w * 0.98, f.head_cy + b.head_h * 0.02), b.head_w * 0.16, b.head_h * 0.22);
        shade_fill(p, ear, pal.skin_dark, pal.outline, 3);
    }
    const QPainterPath face = head_path(f);
    shade_fill(p, face, pal.skin, pal.outline, 4);
    soft_spot(p, face, QPointF(f.cx + b.head_w * 0.7, f.head_cy + b.head_h * 0.3), b.head_w * 0.7, with_alpha(pal.skin_dark, 120));
    for (int s : {-1, 1})
        soft_spot(p, face, QPointF(f.cx + s * b.head_w * 0.5, f.head_cy + b.head_h * 0.32), b.head_w * 0.22, QColor(230, 110, 100, 60));
    // Eye whites with lids; the irises are the eye layer's.
    for (int s : {-1, 1}) {
        const QPointF e = eye_centre(f, s);
        const double rx = b.head_w * 0.21, ry = b.head_h * 0.085;
        QPainterPath white;
        white.moveTo(e.x() - rx, e.y());
        white.quadTo(e.x(), e.y() - 2 * ry, e.x() + rx, e.y());
        white.quadTo(e.x(), e.y() + 1.6 * ry, e.x() - rx, e.y());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(246, 244, 238));
        p.drawPath(white);
        p.setPen(QPen(pal.outline, 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(smooth_open({{e.x() - rx * 1.05, e.y() + 2}, {e.x(), e.y() - 1.05 * ry}, {e.x() + rx * 1.05, e.y() + 2}}));
        // Brows.
        p.setPen(QPen(b.hair == HairStyle::Topknot ? pal.hair : pal.hair_dark, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(smooth_open({{e.x() - s * rx * 1.1, e.y() - ry * 2.0}, {e.x(), e.y() - ry * 2.6}, {e.x() + s * rx * 1.15, e.y() - ry * 2.1}}));
    }
    // Nose and mouth.
    p.setPen(QPen(with_alpha(pal.skin_dark.darker(120), 220), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(smooth_open({{f.cx + 4, f.head_cy}, {f.cx + 12, f.head_cy + b.head_h * 0.3}, {f.cx - 6, f.head_cy + b.head_h * 0.36}}));
    if (b.beard || b.hair == HairStyle::Topknot) {
        const QColor bc = b.beard ? pal.hair : with_alpha(pal.hair, 110);
        const QPainterPath beard = symmetric_shape(f.cx, {{b.head_w * 0.98, f.head_cy + b.head_h * 0.05}, {b.head_w * 0.9, f.head_cy + b.head_h * 0.55},
                                                           {b.head_w * 0.5, f.head_cy + b.head_h * (b.beard ? 1.18 : 0.98)},
                                                           {0, f.head_cy + b.head_h * (b.beard ? 1.3 : 1.0)}}, 0.9);
        QPainterPath cut;
        cut.addEllipse(QPointF(f.cx, f.head_cy + b.head_h * 0.2), b.head_w * 0.8, b.head_h * 0.32);
        shade_fill(p, beard.subtracted(cut), bc, b.beard ? pal.outline : Qt::transparent, b.beard ? 3 : 0);
        if (b.beard) {
            QPainterPath mous;
            mous.moveTo(f.cx - b.head_w * 0.42, f.head_cy + b.head_h * 0.58);
            mous.quadTo(f.cx, f.head_cy + b.head_h * 0.36, f.cx + b.head_w * 0.42, f.head_cy + b.head_h * 0.58);
            mous.quadTo(f.cx, f.head_cy + b.head_h * 0.48, f.cx - b.head_w * 0.42, f.head_cy + b.head_h * 0.58);
            shade_fill(p, mous, pal.hair, pal.outline, 2);
        }
    }
    p.setPen(QPen(QColor(120, 50, 45), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smooth_open({{f.cx - b.head_w * 0.24, f.head_cy + b.head_h * 0.6}, {f.cx, f.head_cy + b.head_h * 0.66},
                            {f.cx + b.head_w * 0.24, f.head_cy + b.head_h * 0.58}}));
    return img;
}

QImage hero_eyes(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    for (int s : {-1, 1}) {
        const QPointF e = eye_centre(f, s) + QPointF(0, 2);
        const double r = b.head_h * 0.07;
        QRadialGradient g(e, r);
        g.setColorAt(0, c.pal.eye.lighter(150));
        g.setColorAt(0.8, c.pal.eye);
        g.setColorAt(1, c.pal.eye.darker(160));
        p.setPen(QPen(c.pal.outline, 2));
        p.setBrush(g);
        p.drawEllipse(e, r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(12, 10, 14));
        p.drawEllipse(e, r * 0.45, r * 0.45);
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawEllipse(e + QPointF(-r * 0.35, -r * 0.35), r * 0.22, r * 0.22);
    }
    return img;
}

QImage hero_hair(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    const Palette& pal = c.pal;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const double hw = b.head_w, hh = b.head_h, y = f.head_cy;
    if (b.hair == HairStyle::Topknot) {
        // A bare scalp with a knot of braided hair on the crown.
        QPainterPath knot;
        knot.addEllipse(QPointF(f.cx, y - hh - 22), 34, 30);
        shade_fill(p, knot, pal.hair, pal.outline, 3);
        QPainterPath band;
        band.addRoundedRect(QRectF(f.cx - 22, y - hh + 2, 44, 16), 6, 6);
        shade_fill(p, band, pal.accent, pal.outline, 2);
        return img;
    }
    // A cap of hair over the crown with a fringe at the forehead.
    Rng rng(seed_of(c.id + "fringe"));
    std::vector<QPointF> pts = {{f.cx - hw * 1.06, y + hh * 0.05}, {f.cx - hw * 1.08, y - hh * 0.55}, {f.cx - hw * 0.7, y - hh - 14},
                                {f.cx, y - hh - 24}, {f.cx + hw * 0.7, y - hh - 14}, {f.cx + hw * 1.08, y - hh * 0.55},
                                {f.cx + hw * 1.06, y + hh * 0.05}};
    const int tufts = 7;
    for (int i = 0; i <= tufts; ++i) {
        const double t = double(i) / tufts;
        const double x = f.cx + hw * (0.98 - 1.96 * t);
        const double dip = (i % 2 == 0) ? hh * 0.5 : hh * 0.36;
        pts.push_back({x, y - hh * 0.95 + dip * (0.6 + 0.4 * std::sin(t * 3.14159)) + rng.uniform(-6, 6)});
    }
    QPainterPath capp = smooth_closed(pts, 0.7);
    if (b.hair == HairStyle::Long) {
        // Front locks framing the face down to the chest.
        for (int s : {-1, 1})
            capp = capp.united(limb({{f.cx + s * hw * 0.95, y - hh * 0.3}, {f.cx + s * hw * 1.05, y + hh * 0.6},
                                     {f.cx + s * hw * 1.02, f.chin + 80}, {f.cx + s * hw * 0.9, f.chest - 40}},
                                    {hw * 0.2, hw * 0.2, hw * 0.17, hw * 0.08}));
    }
    shade_fill(p, capp, pal.hair, pal.outline, 4);
    p.setPen(QPen(with_alpha(pal.hair_dark, 190), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 9; ++i) {
        const double x = f.cx - hw * 0.8 + i * hw * 0.2;
        p.drawPath(smooth_open({{x, y - hh - 10}, {x + rng.uniform(-10, 10), y - hh * 0.75}, {x + rng.uniform(-14, 14), y - hh * 0.5}}));
    }
    soft_spot(p, capp, QPointF(f.cx - hw * 0.4, y - hh * 0.85), hw * 0.5, QColor(255, 255, 255, 70));
    return img;
}

QImage hero_back_hair(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const double hw = b.head_w, hh = b.head_h, y = f.head_cy;
    QPainterPath mass;
    switch (b.hair) {
    case HairStyle::Long:
        mass = symmetric_shape(f.cx, {{0, y - hh - 20}, {hw * 1.1, y - hh * 0.5}, {hw * 1.25, f.chin}, {b.shoulder * 0.8, f.chest},
                                      {b.shoulder * 0.7, f.waist + 10}, {hw * 0.4, f.waist + 30}}, 0.8);
        break;
    case HairStyle::Ponytail:
        mass = limb({{f.cx + hw * 0.6, y - hh * 0.7}, {f.cx + hw * 1.3, y - hh * 0.2}, {f.cx + hw * 1.45, f.chin + 40},
                     {f.cx + hw * 1.2, f.chest - 10}}, {hw * 0.3, hw * 0.34, hw * 0.26, hw * 0.1});
        break;
    case HairStyle::Topknot:
        mass = limb({{f.cx + 10, y - hh - 30}, {f.cx + hw * 0.9, y - hh * 0.6}, {f.cx + hw * 1.2, f.chin}, {f.cx + hw * 1.1, f.shoulder + 60}},
                    {hw * 0.14, hw * 0.15, hw * 0.13, hw * 0.07});
        break;
    case HairStyle::Short:
        return img;  // nothing behind the head
    }
    shade_fill(p, mass, c.pal.hair_dark.lighter(115), c.pal.outline, 4);
    p.setPen(QPen(with_alpha(c.pal.hair_dark, 200), 4));
    p.setBrush(Qt::NoBrush);
    const QRectF r = mass.boundingRect();
    Rng rng(seed_of(c.id + "backhair"));
    p.save();
    p.setClipPath(mass);
    for (int i = 0; i < 10; ++i) {
        const double x = r.left() + r.width() * (i + 0.5) / 10.0;
        p.drawPath(smooth_open({{x, r.top()}, {x + rng.uniform(-16, 16), r.center().y()}, {x + rng.uniform(-10, 10), r.bottom()}}));
    }
    p.restore();
    return img;
}

QImage hero_arm(const CharacterSpec& c, int s) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    const Palette& pal = c.pal;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF j = f.joint(s), e = f.elbow(s), w = f.wrist(s);
    const double ua = b.shoulder * 0.26, fa = b.shoulder * 0.21, wr = b.shoulder * 0.15;
    const QPainterPath arm = limb({j, (j + e) / 2, e, (e + w) / 2, w}, {ua, ua * 0.95, fa * 1.05, fa, wr});
    const QColor sleeve = b.bare_chest ? pal.skin : (b.robe ? pal.primary : (b.pauldrons ? pal.primary : pal.secondary));
    shade_fill(p, arm, sleeve, pal.outline);
    if (b.robe) {
        // A wide bell sleeve over the forearm.
        const QPainterPath bell = limb({e - QPointF(0, 20), (e + w) / 2, w + QPointF(s * 6, 14)}, {fa * 1.1, fa * 1.5, fa * 1.9});
        shade_fill(p, bell, pal.primary, pal.outline);
        p.setPen(QPen(pal.metal, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(w + QPointF(-fa * 1.7, 12), w + QPointF(fa * 1.7, 18));
    } else {
        // Bracer at the wrist; an elbow cop for the armoured; an arm ring for the bare-armed.
        const QPainterPath bracer = limb({(e + w) / 2 + (w - e) * 0.15, w}, {fa * 1.08, wr * 1.2});
        shade_fill(p, bracer, b.pauldrons ? pal.metal : pal.boots, pal.outline, 3);
        if (b.pauldrons) {
            QPainterPath cop;
            cop.addEllipse(e, fa * 1.05, fa * 0.85);
            shade_fill(p, cop, pal.metal, pal.outline, 3);
        }
        if (b.bare_chest) {
            const QPainterPath ring = limb({j + (e - j) * 0.45, j + (e - j) * 0.58}, {ua * 1.02, ua});
            shade_fill(p, ring, pal.metal, pal.outline, 3);
        }
    }
    return img;
}

QImage hero_hands(const CharacterSpec& c, HandPose pose) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QColor glove = b.pauldrons ? c.pal.metal : c.pal.skin;
    for (int s : {-1, 1}) {
        const QPointF h = f.hand(s);
        const bool holds = (pose == HandPose::FlowerLeft && s < 0) || (pose == HandPose::FlowerRight && s > 0);
        if (holds) {
            // A flower held upright: stem, leaves and a bloom above the fist.
            p.setPen(QPen(QColor(60, 120, 50), 7, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(smooth_open({h + QPointF(0, 30), h + QPointF(s * 8, -60), h + QPointF(s * 4, -150)}));
            QPainterPath leaf;
            leaf.moveTo(h + QPointF(s * 6, -70));
            leaf.quadTo(h + QPointF(s * 50, -100), h + QPointF(s * 58, -70));
            leaf.quadTo(h + QPointF(s * 30, -60), h + QPointF(s * 6, -70));
            shade_fill(p, leaf, QColor(80, 150, 60), c.pal.outline, 2);
            const QPointF bloom = h + QPointF(s * 4, -160);
            for (int k = 0; k < 6; ++k) {
                const double a = k * M_PI / 3.0;
                QPainterPath petal;
                petal.addEllipse(bloom + QPointF(std::cos(a) * 22, std::sin(a) * 22), 17, 17);
                shade_fill(p, petal, QColor(236, 120, 160), c.pal.outline, 2);
            }
            QPainterPath heart;
            heart.addEllipse(bloom, 13, 13);
            shade_fill(p, heart, QColor(250, 210, 80), c.pal.outline, 2);
        }
        const double r = b.shoulder * 0.17;
        QPainterPath fist;
        fist.addRoundedRect(QRectF(h.x() - r, h.y() - r * 1.1, 2 * r, 2.2 * r), r * 0.7, r * 0.7);
        shade_fill(p, fist, glove, c.pal.outline);
        QPainterPath thumb;
        thumb.addEllipse(h + QPointF(-s * r * 0.8, -r * 0.2), r * 0.38, r * 0.6);
        shade_fill(p, thumb, glove, c.pal.outline, 3);
        p.setPen(QPen(with_alpha(c.pal.outline, 150), 3));
        for (int k = 0; k < 3; ++k) p.drawLine(QPointF(h.x() - r * 0.6, h.y() + k * r * 0.45 - r * 0.2), QPointF(h.x() + r * 0.6, h.y() + k * r * 0.45 - r * 0.2));
    }
    return img;
}

QImage hero_cape(const CharacterSpec& c, const QColor& cloth, const QColor& dark, int pattern) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    Rng rng(seed_of(c.id + "cape"));
    std::vector<QPointF> right = {{b.neck * 1.2, f.neck_base - 6}, {b.shoulder * 0.92, f.shoulder + 16}, {b.shoulder * 1.12, f.waist},
                                  {b.shoulder * 1.28, f.knee + 40}};
    std::vector<QPointF> pts;
    for (const auto& q : right) pts.emplace_back(f.cx + q.x(), q.y());
    // Wavy hem from right to left.
    const int waves = 7;
    for (int i = 0; i <= waves; ++i) {
        const double t = double(i) / waves;
        const double x = f.cx + b.shoulder * 1.28 * (1.0 - 2.0 * t);
        pts.emplace_back(x, f.knee + 70 + ((i % 2) ? 26 : -4) + rng.uniform(-6, 6));
    }
    for (auto it = right.rbegin(); it != right.rend(); ++it) pts.emplace_back(f.cx - it->x(), it->y());
    const QPainterPath cape = smooth_closed(pts, 0.8);
    QLinearGradient g(QPointF(0, f.shoulder), QPointF(0, f.knee + 80));
    g.setColorAt(0, cloth.lighter(110));
    g.setColorAt(1, dark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(cape);
    p.save();
    p.setClipPath(cape);
    p.setBrush(Qt::NoBrush);
    for (int i = -5; i <= 5; ++i) {
        const double x0 = f.cx + i * b.shoulder * 0.17, x1 = f.cx + i * b.shoulder * 0.25;
        p.setPen(QPen(with_alpha(dark.darker(130), 170), 9, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(smooth_open({{x0, f.shoulder + 40}, {(x0 + x1) / 2 + rng.uniform(-12, 12), f.waist}, {x1, f.knee + 90}}));
    }
    if (pattern == 1) {
        // Embroidered border.
        p.setPen(QPen(c.pal.accent, 12));
        p.drawPath(smooth_open({{f.cx - b.shoulder * 1.26, f.knee + 44}, {f.cx, f.knee + 58}, {f.cx + b.shoulder * 1.26, f.knee + 44}}));
    } else if (pattern == 2) {
        // Stars scattered over the cloth.
        p.setPen(Qt::NoPen);
        p.setBrush(with_alpha(c.pal.accent, 220));
        for (int i = 0; i < 40; ++i) p.drawEllipse(QPointF(f.cx + rng.uniform(-b.shoulder * 1.2, b.shoulder * 1.2), rng.uniform(f.shoulder + 60, f.knee + 40)), 4, 4);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.pal.outline, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(cape);
    return img;
}

QImage hero_fur_collar(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    const Build& b = c.build;
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QColor fur = c.build.bare_chest ? c.pal.primary : QColor(196, 184, 166);
    Rng rng(seed_of(c.id + "fur"));
    std::vector<QPointF> pts;
    const int n = 22;
    // Upper edge along the shoulders, then a tufted lower edge back.
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n, x = f.cx + b.shoulder * 1.02 * (2 * t - 1);
        const double y = f.shoulder + 10 - 30 * std::cos((2 * t - 1) * M_PI / 2) + std::abs(2 * t - 1) * 40;
        pts.emplace_back(x, y + rng.uniform(-8, 4));
    }
    for (int i = n; i >= 0; --i) {
        const double t = double(i) / n, x = f.cx + b.shoulder * 1.0 * (2 * t - 1);
        const double y = f.shoulder + 70 + std::abs(2 * t - 1) * 30 + ((i % 2) ? 26 : 0) + rng.uniform(-6, 6);
        pts.emplace_back(x, y);
    }
    const QPainterPath collar = smooth_closed(pts, 0.6);
    shade_fill(p, collar, fur, c.pal.outline, 3, true);
    p.save();
    p.setClipPath(collar);
    p.setPen(QPen(with_alpha(fur.darker(150), 200), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 90; ++i) {
        const QPointF a(f.cx + rng.uniform(-b.shoulder, b.shoulder), rng.uniform(f.shoulder - 20, f.shoulder + 100));
        p.drawLine(a, a + QPointF(rng.uniform(-6, 6), rng.uniform(10, 22)));
    }
    p.restore();
    return img;
}

namespace {

void draw_axe(QPainter& p, const CharacterSpec& c, QPointF h) {
    const QPainterPath haft = limb({h + QPointF(-4, 150), h + QPointF(6, -330)}, {11, 10});
    shade_fill(p, haft, QColor(120, 80, 44), c.pal.outline);
    const QPointF top = h + QPointF(6, -300);
    QPainterPath blade;
    blade.moveTo(top + QPointF(0, -40));
    blade.quadTo(top + QPointF(110, -110), top + QPointF(120, 10));
    blade.quadTo(top + QPointF(70, -10), top + QPointF(0, 40));
    blade.quadTo(top + QPointF(-60, -10), top + QPointF(-70, 0));
    blade.quadTo(top + QPointF(-60, -60), top + QPointF(0, -40));
    shade_fill(p, blade, c.pal.metal, c.pal.outline);
    p.setPen(QPen(QColor(255, 255, 255, 170), 4));
    p.drawPath(smooth_open({top + QPointF(108, -70), top + QPointF(116, 0)}));
}

void draw_mace(QPainter& p, const CharacterSpec& c, QPointF h) {
    const QPainterPath haft = limb({h + QPointF(0, 120), h + QPointF(4, -250)}, {12, 10});
    shade_fill(p, haft, QColor(96, 70, 50), c.pal.outline);
    const QPointF head = h + QPointF(4, -300);
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        QPainterPath spike;
        spike.moveTo(head + QPointF(std::cos(a + 0.25) * 40, std::sin(a + 0.25) * 40));
        spike.lineTo(head + QPointF(std::cos(a) * 78, std::sin(a) * 78));
        spike.lineTo(head + QPointF(std::cos(a - 0.25) * 40, std::sin(a - 0.25) * 40));
        spike.closeSubpath();
        shade_fill(p, spike, c.pal.metal_dark, c.pal.outline, 3);
    }
    QPainterPath ball;
    ball.addEllipse(head, 50, 50);
    shade_fill(p, ball, c.pal.metal, c.pal.outline);
    soft_spot(p, ball, head + QPointF(-18, -18), 30, QColor(255, 255, 255, 120));
}

void draw_shield(QPainter& p, const CharacterSpec& c, const HeroFigure& f) {
    const QPointF sc = f.wrist(-1) + QPointF(-20, -90);
    const double r = c.build.shoulder * 0.78;
    QPainterPath disc;
    disc.addEllipse(sc, r, r);
    shade_fill(p, disc, QColor(132, 90, 52), c.pal.outline, 5);
    p.save();
    p.setClipPath(disc);
    p.setPen(QPen(QColor(90, 58, 32), 4));
    for (int k = -4; k <= 4; ++k) p.drawLine(QPointF(sc.x() + k * r * 0.22, sc.y() - r), QPointF(sc.x() + k * r * 0.22, sc.y() + r));
    p.restore();
    p.setPen(QPen(c.pal.metal, 14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(sc, r - 7, r - 7);
    QPainterPath boss;
    boss.addEllipse(sc, r * 0.26, r * 0.26);
    shade_fill(p, boss, c.pal.metal, c.pal.outline, 3);
    soft_spot(p, boss, sc + QPointF(-r * 0.08, -r * 0.08), r * 0.16, QColor(255, 255, 255, 150));
    p.setPen(QPen(c.pal.cape, 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(sc + QPointF(0, -r * 0.8), sc + QPointF(0, -r * 0.35));
    p.drawLine(sc + QPointF(0, r * 0.35), sc + QPointF(0, r * 0.8));
}

void draw_pendant(QPainter& p, const CharacterSpec& c, const HeroFigure& f) {
    p.setPen(QPen(c.pal.metal, 4));
    p.setBrush(Qt::NoBrush);
    const QPointF gem(f.cx, f.chest + 6);
    p.drawPath(smooth_open({{f.cx - c.build.neck * 1.1, f.neck_base + 4}, {f.cx - 30, f.chest - 50}, gem}));
    p.drawPath(smooth_open({{f.cx + c.build.neck * 1.1, f.neck_base + 4}, {f.cx + 30, f.chest - 50}, gem}));
    QPainterPath stone;
    stone.moveTo(gem + QPointF(0, -26));
    stone.lineTo(gem + QPointF(20, 4));
    stone.lineTo(gem + QPointF(0, 36));
    stone.lineTo(gem + QPointF(-20, 4));
    stone.closeSubpath();
    shade_fill(p, stone, c.pal.accent, c.pal.outline, 3);
    soft_spot(p, stone, gem + QPointF(-6, -6), 14, QColor(255, 255, 255, 200));
}

void draw_blade(QPainter& p, const CharacterSpec& c, QPointF h, const std::string& kind) {
    // Held point-down along the leg.
    const QPointF hilt = h + QPointF(0, 34);
    const QPointF tip = hilt + QPointF(26, 320);
    QPainterPath blade;
    blade.moveTo(hilt + QPointF(-14, 10));
    blade.lineTo(hilt + QPointF(14, 10));
    blade.lineTo(tip);
    blade.closeSubpath();
    QColor steel = c.pal.metal;
    if (kind == "flame_blade") steel = QColor(255, 140, 40);
    if (kind == "blade_lightning") steel = QColor(170, 210, 255);
    if (kind == "glow_blade") steel = mix(c.pal.metal, c.pal.accent, 0.35);
    if (kind != "glow_blade") {
        // A halo in the blade's colour.
        QPainterPathStroker st;
        st.setWidth(36);
        soft_spot(p, st.createStroke(blade), (hilt + tip) / 2, 200, with_alpha(steel, 140));
    }
    shade_fill(p, blade, steel, c.pal.outline, 3);
    p.setPen(QPen(QColor(255, 255, 255, 180), 3));
    p.drawLine(hilt + QPointF(0, 14), tip - QPointF(4, 20));
    if (kind == "blade_lightning") {
        p.setPen(QPen(QColor(230, 245, 255), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        Rng rng(seed_of(c.id + kind));
        QPolygonF bolt;
        for (int k = 0; k <= 8; ++k) bolt << hilt + (tip - hilt) * (k / 8.0) + QPointF(rng.uniform(-22, 22), 0);
        p.drawPolyline(bolt);
    }
    QPainterPath guard;
    guard.addRoundedRect(QRectF(hilt.x() - 44, hilt.y() - 2, 88, 16), 7, 7);
    shade_fill(p, guard, c.pal.accent.darker(120), c.pal.outline, 3);
}

void draw_orb(QPainter& p, const CharacterSpec& c, QPointF h) {
    const QPointF o = h + QPointF(10, -120);
    QRadialGradient halo(o, 110);
    halo.setColorAt(0, with_alpha(c.pal.accent, 200));
    halo.setColorAt(1, with_alpha(c.pal.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(o, 110, 110);
    QRadialGradient core(o - QPointF(10, 10), 46);
    core.setColorAt(0, QColor(255, 255, 255));
    core.setColorAt(0.5, c.pal.accent);
    core.setColorAt(1, c.pal.secondary_dark);
    p.setBrush(core);
    p.setPen(QPen(c.pal.outline, 3));
    p.drawEllipse(o, 44, 44);
}

}  // namespace

QImage hero_prop(const CharacterSpec& c, const std::string& layer) {
    const HeroFigure f(c.build);
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF right_hand = f.hand(1);
    if (layer == "axe_sway") draw_axe(p, c, right_hand);
    else if (layer == "mace_sway") draw_mace(p, c, right_hand);
    else if (layer == "shield_sway") draw_shield(p, c, f);
    else if (layer == "pendant_sway") draw_pendant(p, c, f);
    else if (layer == "mage_glow") draw_orb(p, c, right_hand);
    else draw_blade(p, c, right_hand, layer);
    return img;
}

namespace {
QPointF rune_centre(const HeroFigure& f) { return {f.cx - f.b.shoulder * 1.08, f.knee - 10}; }
}  // namespace

QImage hero_rune(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o = rune_centre(f);
    QRadialGradient g(o, 56);
    g.setColorAt(0, with_alpha(c.pal.accent, 170));
    g.setColorAt(1, with_alpha(c.pal.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(o, 56, 56);
    p.setPen(QPen(c.pal.accent.lighter(130), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(o, 30, 30);
    p.drawPolyline(QPolygonF({o + QPointF(-14, 18), o + QPointF(0, -20), o + QPointF(14, 18), o + QPointF(-18, -2), o + QPointF(18, -2), o + QPointF(-14, 18)}));
    return img;
}

QImage hero_spell_star(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o = rune_centre(f);
    QRadialGradient g(o, 40);
    g.setColorAt(0, QColor(255, 255, 255, 255));
    g.setColorAt(0.4, with_alpha(c.pal.accent, 230));
    g.setColorAt(1, with_alpha(c.pal.accent, 0));
    const QPainterPath star = star_path(o, 4, 38, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(star);
    return img;
}

QPointF hero_badge_centre(const CharacterSpec& c) { return HeroFigure(c.build).badge_centre(); }

QRect badge_box(QPointF o) { return QRect(int(o.x()) - 40, int(o.y()) - 40, 80, 80); }

QImage badge_frame(const CharacterSpec& c, const QRect& box, bool gold) {
    QImage img = blank_image(box.width(), box.height());
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o(box.width() / 2.0, box.height() / 2.0);
    QPainterPath ring;
    ring.addEllipse(o, 36, 36);
    QPainterPath hole;
    hole.addEllipse(o, 25, 25);
    shade_fill(p, ring.subtracted(hole), gold ? QColor(226, 180, 60) : QColor(150, 156, 166), c.pal.outline, 2.5);
    return img;
}

QImage badge_picture(const CharacterSpec& c, const QRect& box, int motif) {
    QImage img = blank_image(box.width(), box.height());
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o(box.width() / 2.0, box.height() / 2.0);
    QPainterPath disc;
    disc.addEllipse(o, 26, 26);
    shade_fill(p, disc, motif == 1 ? QColor(40, 80, 40) : QColor(30, 40, 80), Qt::transparent, 0);
    QPainterPath sign;
    if (motif == 0) {
        sign = star_path(o, 5, 19, 8);
        shade_fill(p, sign, QColor(250, 220, 90), c.pal.outline, 1.5);
    } else if (motif == 1) {
        sign.moveTo(o + QPointF(0, -20));
        sign.quadTo(o + QPointF(20, 0), o + QPointF(0, 20));
        sign.quadTo(o + QPointF(-20, 0), o + QPointF(0, -20));
        shade_fill(p, sign, QColor(120, 200, 90), c.pal.outline, 1.5);
    } else {
        sign.addPolygon(QPolygonF({o + QPointF(-16, 10), o + QPointF(-16, -8), o + QPointF(-8, 2), o + QPointF(0, -14),
                                   o + QPointF(8, 2), o + QPointF(16, -8), o + QPointF(16, 10)}));
        sign.closeSubpath();
        shade_fill(p, sign, QColor(240, 200, 70), c.pal.outline, 1.5);
    }
    return img;
}

QRect hero_banner_box(const CharacterSpec& c) {
    const HeroFigure f(c.build);
    const int pole = int(f.cx - c.build.shoulder - 64);
    return QRect(pole - 8, int(f.head_top) + 6, 200, 300);
}

QImage banner_post(const CharacterSpec& c, const QRect& cloth, bool iron) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const double sole = SOLE_Y;
    const double x = cloth.left() + 8;
    const QColor wood = iron ? c.pal.metal_dark : QColor(116, 78, 44);
    QPainterPath pole;
    pole.addRoundedRect(QRectF(x - 9, cloth.top() - 30, 18, sole - cloth.top() + 20), 8, 8);
    shade_fill(p, pole, wood, c.pal.outline, 3);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(x - 14, cloth.top() - 14, cloth.width() + 10, 16), 7, 7);
    shade_fill(p, bar, wood, c.pal.outline, 3);
    QPainterPath knob;
    knob.addEllipse(QPointF(x, cloth.top() - 40), 16, 16);
    shade_fill(p, knob, c.pal.accent, c.pal.outline, 3);
    return img;
}

namespace {
QPainterPath cloth_shape(const QRect& box) {
    const double w = box.width(), h = box.height();
    QPainterPath path;
    path.moveTo(10, 4);
    path.lineTo(w - 6, 4);
    path.lineTo(w - 10, h - 50);
    path.lineTo(w / 2 + 4, h - 6);
    path.lineTo(14, h - 50);
    path.closeSubpath();
    return path;
}
}  // namespace

QImage banner_cloth(const CharacterSpec& c, const QRect& box, const QColor& cloth) {
    QImage img = blank_image(box.width(), box.height());
    Pen pen(img);
    QPainter& p = pen.p;
    const QPainterPath shape = cloth_shape(box);
    shade_fill(p, shape, cloth, c.pal.outline, 4);
    // A trim band along the top edge.
    p.setPen(QPen(c.pal.accent, 8));
    p.drawLine(QPointF(12, 14), QPointF(box.width() - 8, 14));
    return img;
}

QImage banner_picture(const CharacterSpec& c, const QRect& box, int motif) {
    QImage img = blank_image(box.width(), box.height());
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o(box.width() / 2.0 + 2, box.height() * 0.42);
    if (motif == 0) {
        // A rampant beast's head in profile.
        QPainterPath head = smooth_closed({o + QPointF(-40, 40), o + QPointF(-44, -20), o + QPointF(-10, -56), o + QPointF(34, -40),
                                           o + QPointF(52, -6), o + QPointF(30, 10), o + QPointF(20, 44)}, 0.9);
        shade_fill(p, head, QColor(236, 196, 70), c.pal.outline, 3);
        p.setBrush(c.pal.outline);
        p.drawEllipse(o + QPointF(18, -22), 6, 6);
    } else if (motif == 1) {
        QPainterPath trunk;
        trunk.addRect(QRectF(o.x() - 8, o.y(), 16, 70));
        shade_fill(p, trunk, QColor(110, 70, 40), c.pal.outline, 2);
        QPainterPath crown;
        crown.addEllipse(o + QPointF(0, -14), 56, 46);
        shade_fill(p, crown, QColor(90, 170, 80), c.pal.outline, 3);
    } else {
        p.setPen(QPen(QColor(220, 240, 255), 10, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        for (int k = 0; k < 3; ++k)
            p.drawPath(smooth_open({o + QPointF(-60, k * 34 - 30), o + QPointF(-20, k * 34 - 52), o + QPointF(20, k * 34 - 30), o + QPointF(60, k * 34 - 52)}));
    }
    return img;
}

}  // namespace osbn::demo
