#include "tools/demo_assets/bee_art.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

#include "tools/demo_assets/art_util.h"

namespace osbn::demo {

BeeFigure::BeeFigure(const std::string& form) {
    queen = form == "form_3";
    k = queen ? 1.12 : 1.0;
    thorax = at(0, 0);
    head = at(0, -190);
    upper_abd = at(0, 200);
    lower_abd = at(0, 410);
}

QPointF BeeFigure::at(double dx, double dy) const {
    // Scaled about the ground point under the bee, so every form stands on the same line.
    const QPointF ground(CANVAS_W / 2.0, SOLE_Y);
    const QPointF base(CANVAS_W / 2.0, 1010.0);
    return ground + (base + QPointF(dx, dy) - ground) * k;
}

namespace {

void fuzz(QPainter& p, const QPainterPath& clip, const QRectF& area, const QColor& colour, uint64_t seed, int n, double len) {
    Rng rng(seed);
    p.save();
    p.setClipPath(clip);
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < n; ++i) {
        const QPointF a(rng.uniform(area.left(), area.right()), rng.uniform(area.top(), area.bottom()));
        const double ang = rng.uniform(0, 2 * M_PI);
        p.drawLine(a, a + QPointF(std::cos(ang), std::sin(ang)) * len);
    }
    p.restore();
}

QPainterPath ellipse(QPointF c, double rx, double ry) {
    QPainterPath p;
    p.addEllipse(c, rx, ry);
    return p;
}

// Leg joints per row, thorax-relative (screen right side; mirrored for the left).
const QPointF LEG[3][4] = {
    {{105, -50}, {195, -105}, {238, 40}, {222, 150}},
    {{125, 10}, {235, 45}, {268, 250}, {284, 390}},
    {{108, 70}, {212, 205}, {238, 480}, {252, 700}},
};

}  // namespace

QImage bee_thorax(const CharacterSpec& c, const BeeFigure& f) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPainterPath body = ellipse(f.thorax, 152 * f.k, 138 * f.k);
    QRadialGradient g(f.thorax - QPointF(40, 50) * f.k, 190 * f.k);
    g.setColorAt(0, c.pal.primary.lighter(125));
    g.setColorAt(0.6, c.pal.primary);
    g.setColorAt(1, c.pal.primary_dark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(body);
    // A dark saddle in the middle of the back.
    soft_spot(p, body, f.thorax + QPointF(0, 20) * f.k, 80 * f.k, with_alpha(f.queen ? c.pal.hair_dark : c.pal.hair, 190));
    fuzz(p, body, body.boundingRect(), with_alpha(c.pal.primary_dark, 200), seed_of(c.id + "thorax"), int(420 * f.k), 10 * f.k);
    fuzz(p, body, body.boundingRect(), with_alpha(c.pal.primary.lighter(140), 160), seed_of(c.id + "thorax2"), int(260 * f.k), 8 * f.k);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.pal.outline, 4));
    p.drawPath(body);
    return img;
}

QImage bee_thorax_mask(const BeeFigure& f, const QRect& rect) {
    return weight_mask(rect, [&](double x, double y) {
        const double dx = (x - f.thorax.x()) / (170 * f.k), dy = (y - f.thorax.y()) / (155 * f.k);
        return 1.0 - smoothstep(0.55, 1.05, std::sqrt(dx * dx + dy * dy));
    });
}

QImage bee_thorax_fur(const CharacterSpec& c, const BeeFigure& f) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    Rng rng(seed_of(c.id + "collar"));
    std::vector<QPointF> pts;
    const int n = 26;
    for (int i = 0; i < n; ++i) {
        const double a = M_PI + M_PI * i / (n - 1);  // the upper half of the thorax rim
        const double r = ((i % 2) ? 150 : 170) * f.k + rng.uniform(-6, 6);
        pts.push_back(f.thorax + QPointF(std::cos(a) * r, std::sin(a) * r * 0.8));
    }
    for (int i = n - 1; i >= 0; --i) {
        const double a = M_PI + M_PI * i / (n - 1);
        pts.push_back(f.thorax + QPointF(std::cos(a) * 112 * f.k, std::sin(a) * 86 * f.k));
    }
    const QPainterPath collar = smooth_closed(pts, 0.6);
    shade_fill(p, collar, c.pal.secondary, with_alpha(c.pal.outline, 160), 2, true);
    fuzz(p, collar, collar.boundingRect(), with_alpha(c.pal.secondary_dark, 220), seed_of(c.id + "collarfuzz"), 300, 9 * f.k);
    return img;
}

QImage bee_head(const CharacterSpec& c, const BeeFigure& f) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPainterPath head = ellipse(f.head, 108 * f.k, 96 * f.k);
    shade_fill(p, head, c.pal.hair.lighter(130), c.pal.outline);
    fuzz(p, head, head.boundingRect(), with_alpha(c.pal.skin, 150), seed_of(c.id + "headfuzz"), 200, 7 * f.k);
    // Big glossy compound eyes.
    for (int s : {-1, 1}) {
        const QPointF e = f.head + QPointF(s * 62, -6) * f.k;
        const QPainterPath eye = ellipse(e, 46 * f.k, 62 * f.k);
        QRadialGradient g(e + QPointF(-s * 10, -20) * f.k, 70 * f.k);
        g.setColorAt(0, c.pal.eye.lighter(260));
        g.setColorAt(0.35, c.pal.eye.lighter(140));
        g.setColorAt(1, c.pal.eye);
        p.setPen(QPen(c.pal.outline, 3));
        p.setBrush(g);
        p.drawPath(eye);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 210));
        p.drawEllipse(e + QPointF(-s * 14, -26) * f.k, 10 * f.k, 14 * f.k);
    }
    // Smile.
    p.setPen(QPen(c.pal.outline, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smooth_open({f.head + QPointF(-24, 56) * f.k, f.head + QPointF(0, 68) * f.k, f.head + QPointF(24, 56) * f.k}));
    return img;
}

QImage bee_abdomen(const CharacterSpec& c, const BeeFigure& f, bool upper) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    QPainterPath shape;
    if (upper) {
        shape = ellipse(f.upper_abd, 164 * f.k, 118 * f.k);
    } else {
        const QPointF o = f.lower_abd;
        shape = smooth_closed({o + QPointF(0, -170) * f.k, o + QPointF(140, -110) * f.k, o + QPointF(128, 60) * f.k,
                               o + QPointF(60, 160) * f.k, o + QPointF(0, 200) * f.k, o + QPointF(-60, 160) * f.k,
                               o + QPointF(-128, 60) * f.k, o + QPointF(-140, -110) * f.k}, 0.9);
        // Stinger under the tip.
        QPainterPath sting;
        sting.moveTo(o + QPointF(-14, 186) * f.k);
        sting.lineTo(o + QPointF(0, 250) * f.k);
        sting.lineTo(o + QPointF(14, 186) * f.k);
        sting.closeSubpath();
        shade_fill(p, sting, c.pal.hair_dark, c.pal.outline, 3);
    }
    shade_fill(p, shape, c.pal.secondary, c.pal.outline, 4);
    // Black bands.
    p.save();
    p.setClipPath(shape);
    const QRectF r = shape.boundingRect();
    const int bands = upper ? 2 : 3;
    for (int i = 0; i < bands; ++i) {
        const double y = r.top() + r.height() * (i + 0.55) / (bands + 0.3);
        QPainterPath band;
        band.moveTo(r.left(), y - 26 * f.k);
        band.quadTo(r.center().x(), y + 6 * f.k, r.right(), y - 26 * f.k);
        band.lineTo(r.right(), y + 18 * f.k);
        band.quadTo(r.center().x(), y + 50 * f.k, r.left(), y + 18 * f.k);
        band.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(f.queen ? c.pal.hair_dark : c.pal.hair);
        p.drawPath(band);
    }
    p.restore();
    soft_spot(p, shape, r.center() + QPointF(-r.width() * 0.2, -r.height() * 0.2), r.width() * 0.35, QColor(255, 255, 255, 80));
    fuzz(p, shape, r, with_alpha(c.pal.secondary_dark, 120), seed_of(c.id + (upper ? "ua" : "la")), 160, 7);
    return img;
}

QImage bee_wing(const CharacterSpec& c, const BeeFigure& f, bool upper, int s) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF root = f.at(s * (upper ? 70 : 80), upper ? -70 : -15);
    const QPointF tip = f.at(s * (upper ? 340 : 300), upper ? -330 : -110);
    const QPointF d = tip - root;
    const double len = std::hypot(d.x(), d.y());
    const double width = (upper ? 150 : 100) * f.k;
    p.save();
    p.translate(root);
    p.rotate(std::atan2(d.y(), d.x()) * 180.0 / M_PI);
    QPainterPath wing = smooth_closed({{0, -width * 0.15}, {len * 0.45, -width * 0.5}, {len * 0.92, -width * 0.32}, {len, 0},
                                       {len * 0.85, width * 0.3}, {len * 0.4, width * 0.38}, {0, width * 0.12}}, 0.9);
    QLinearGradient g(QPointF(0, 0), QPointF(len, 0));
    g.setColorAt(0, with_alpha(c.pal.cape, 200));
    g.setColorAt(1, with_alpha(c.pal.cape.lighter(115), 120));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(wing);
    // Veins.
    p.setPen(QPen(with_alpha(c.pal.metal_dark, 200), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smooth_open({{0, 0}, {len * 0.5, -width * 0.12}, {len * 0.95, -width * 0.05}}));
    p.drawPath(smooth_open({{len * 0.2, -width * 0.05}, {len * 0.5, -width * 0.36}}));
    p.drawPath(smooth_open({{len * 0.35, 0}, {len * 0.6, width * 0.28}}));
    p.drawPath(smooth_open({{len * 0.55, -width * 0.1}, {len * 0.75, -width * 0.34}}));
    p.setPen(QPen(with_alpha(c.pal.metal_dark, 230), 3.5));
    p.drawPath(wing);
    // A sheen.
    soft_spot(p, wing, QPointF(len * 0.4, -width * 0.2), width * 0.5, QColor(255, 255, 255, 90));
    p.restore();
    return img;
}

QImage bee_leg(const CharacterSpec& c, const BeeFigure& f, int row, int s, int segment) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF a = f.at(s * LEG[row][segment - 1].x(), LEG[row][segment - 1].y());
    const QPointF b = f.at(s * LEG[row][segment].x(), LEG[row][segment].y());
    const double w0 = (segment == 1 ? 26 : segment == 2 ? 21 : 14) * f.k;
    const QPainterPath seg = limb({a, (a + b) / 2, b}, {w0, w0 * 0.95, w0 * 0.8});
    shade_fill(p, seg, c.pal.hair.lighter(segment == 1 ? 160 : 130), c.pal.outline, 3);
    if (segment == 2) fuzz(p, seg, seg.boundingRect(), with_alpha(c.pal.skin, 170), seed_of(c.id + std::to_string(row)), 40, 6);
    QPainterPath knee = ellipse(b, w0 * 0.9, w0 * 0.9);
    shade_fill(p, knee, c.pal.hair.lighter(120), c.pal.outline, 2);
    if (segment == 3) {
        p.setPen(QPen(c.pal.outline, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(b, b + QPointF(s * 14, 10) * f.k);
        p.drawLine(b, b + QPointF(-s * 8, 14) * f.k);
    }
    return img;
}

namespace {
struct AntennaGeom {
    QPointF base, elbow, tip;
};
AntennaGeom antenna(const BeeFigure& f, int s, bool second) {
    const double o = second ? 0.82 : 1.0;
    return {f.head + QPointF(s * 32, -78) * f.k, f.head + QPointF(s * 82 * o, -205 * o) * f.k, f.head + QPointF(s * 180 * o, -290 * o) * f.k};
}
}  // namespace

QImage bee_antenna(const CharacterSpec& c, const BeeFigure& f, bool tip, int s, bool second) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const AntennaGeom g = antenna(f, s, second);
    const double w = (second ? 7 : 9) * f.k;
    if (!tip) {
        shade_fill(p, limb({g.base, (g.base + g.elbow) / 2, g.elbow}, {w, w, w * 0.9}), c.pal.hair.lighter(140), c.pal.outline, 3);
    } else {
        shade_fill(p, limb({g.elbow, (g.elbow + g.tip) / 2, g.tip}, {w * 0.9, w, w * 1.5}), c.pal.hair.lighter(140), c.pal.outline, 3);
        QPainterPath club = ellipse(g.tip, w * 2, w * 2);
        shade_fill(p, club, c.pal.hair.lighter(120), c.pal.outline, 3);
    }
    return img;
}

QImage bee_antenna_glue(const CharacterSpec& c, const BeeFigure& f, bool tip, int s, bool second) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const AntennaGeom g = antenna(f, s, second);
    const QPointF o = tip ? g.elbow : g.base;
    const QPainterPath tuft = ellipse(o, 18 * f.k, 16 * f.k);
    shade_fill(p, tuft, c.pal.skin, with_alpha(c.pal.outline, 150), 2);
    fuzz(p, tuft, tuft.boundingRect(), with_alpha(c.pal.skin_dark, 200), seed_of(c.id + "glue"), 30, 5);
    return img;
}

QImage bee_proboscis(const CharacterSpec& c, const BeeFigure& f) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    shade_fill(p, limb({f.head + QPointF(0, 70) * f.k, f.head + QPointF(4, 120) * f.k, f.head + QPointF(0, 160) * f.k}, {9 * f.k, 7 * f.k, 4 * f.k}),
               c.pal.hair.lighter(170), c.pal.outline, 3);
    return img;
}

QImage bee_crown(const CharacterSpec& c, const BeeFigure& f, bool gold) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o = f.head + QPointF(0, -92) * f.k;
    if (!gold) {
        // A leaf tucked over the head.
        QPainterPath leaf;
        leaf.moveTo(o + QPointF(-60, 10));
        leaf.quadTo(o + QPointF(0, -70), o + QPointF(70, -10));
        leaf.quadTo(o + QPointF(0, 20), o + QPointF(-60, 10));
        shade_fill(p, leaf, QColor(90, 160, 70), c.pal.outline, 3);
        return img;
    }
    QPainterPath crown;
    crown.addPolygon(QPolygonF({o + QPointF(-50, 12), o + QPointF(-56, -30), o + QPointF(-26, -8), o + QPointF(0, -46),
                                o + QPointF(26, -8), o + QPointF(56, -30), o + QPointF(50, 12)}));
    crown.closeSubpath();
    shade_fill(p, crown, QColor(236, 190, 64), c.pal.outline, 3);
    QPainterPath gem = ellipse(o + QPointF(0, -4), 8, 8);
    shade_fill(p, gem, QColor(220, 60, 80), c.pal.outline, 2);
    return img;
}

QImage bee_lure_bloom(const CharacterSpec& c, const BeeFigure& f, int kind) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o = f.at(-300, 560);
    const QColor petal = kind == 0 ? QColor(250, 250, 240) : kind == 1 ? QColor(230, 70, 100) : QColor(250, 200, 230);
    p.setPen(QPen(QColor(70, 130, 60), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(o, QPointF(o.x(), SOLE_Y));
    const int n = kind == 0 ? 12 : 6;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = kind == 0 ? 30 : 24;
        shade_fill(p, ellipse(o + QPointF(std::cos(a), std::sin(a)) * r, kind == 0 ? 13 : 22, kind == 0 ? 13 : 22), petal, c.pal.outline, 2);
    }
    shade_fill(p, ellipse(o, 16, 16), QColor(250, 200, 60), c.pal.outline, 2);
    return img;
}

QImage bee_rune(const CharacterSpec& c, const BeeFigure& f) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o = f.upper_abd + QPointF(0, 4) * f.k;
    QRadialGradient g(o, 50);
    g.setColorAt(0, with_alpha(c.pal.accent, 200));
    g.setColorAt(1, with_alpha(c.pal.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(o, 50, 50);
    p.setPen(QPen(QColor(255, 250, 220), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(o, 24, 24);
    p.drawLine(o + QPointF(0, -24), o + QPointF(0, 24));
    return img;
}

QImage bee_spell_star(const CharacterSpec& c, const BeeFigure& f) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    const QPointF o = f.upper_abd + QPointF(0, 4) * f.k;
    QRadialGradient g(o, 34);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.5, with_alpha(c.pal.accent, 230));
    g.setColorAt(1, with_alpha(c.pal.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(o, 34, 34);
    return img;
}

namespace {
const QPointF EGG_C(CANVAS_W / 2.0, 1412.0);
const double EGG_RX = 214, EGG_RY = 292;

QPainterPath egg_path() {
    // Narrower at the top than at the bottom.
    return smooth_closed({EGG_C + QPointF(0, -EGG_RY), EGG_C + QPointF(EGG_RX * 0.78, -EGG_RY * 0.62), EGG_C + QPointF(EGG_RX, EGG_RY * 0.08),
                          EGG_C + QPointF(EGG_RX * 0.8, EGG_RY * 0.7), EGG_C + QPointF(0, EGG_RY), EGG_C + QPointF(-EGG_RX * 0.8, EGG_RY * 0.7),
                          EGG_C + QPointF(-EGG_RX, EGG_RY * 0.08), EGG_C + QPointF(-EGG_RX * 0.78, -EGG_RY * 0.62)}, 1.0);
}
}  // namespace

QImage egg_shell(const CharacterSpec& c, int phase) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    static const QColor shells[5] = {QColor(238, 226, 196), QColor(214, 226, 236), QColor(240, 222, 170), QColor(246, 196, 110), QColor(255, 214, 120)};
    const QColor base = shells[std::clamp(phase, 0, 4)];
    const QPainterPath egg = egg_path();
    QRadialGradient g(EGG_C + QPointF(-70, -110), EGG_RY * 1.4);
    g.setColorAt(0, base.lighter(118));
    g.setColorAt(0.6, base);
    g.setColorAt(1, base.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(egg);
    // Honey-coloured speckles.
    Rng rng(seed_of(c.id + "egg"));
    p.save();
    p.setClipPath(egg);
    for (int i = 0; i < 70; ++i) {
        const QPointF q(EGG_C.x() + rng.uniform(-EGG_RX, EGG_RX), EGG_C.y() + rng.uniform(-EGG_RY, EGG_RY));
        const double r = rng.uniform(4, 12);
        p.setBrush(with_alpha(c.pal.primary_dark, int(rng.uniform(60, 150))));
        p.drawEllipse(q, r, r * 0.8);
    }
    if (phase >= 3) {
        // Warm glow from within, then cracks.
        soft_spot(p, egg, EGG_C + QPointF(0, 30), EGG_RX * 0.9, with_alpha(c.pal.accent, phase == 4 ? 170 : 110));
        p.setPen(QPen(with_alpha(QColor(90, 50, 20), 230), phase == 4 ? 6 : 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        Rng cr(seed_of(c.id + "crack" + std::to_string(phase)));
        const int cracks = phase == 4 ? 4 : 2;
        for (int k = 0; k < cracks; ++k) {
            QPolygonF line;
            QPointF q = EGG_C + QPointF(cr.uniform(-120, 120), -EGG_RY * 0.55 + k * 40);
            for (int j = 0; j < 6; ++j) {
                line << q;
                q += QPointF(cr.uniform(-36, 36), cr.uniform(18, 44));
            }
            p.drawPolyline(line);
        }
    }
    p.restore();
    soft_spot(p, egg, EGG_C + QPointF(-80, -150), 90, QColor(255, 255, 255, 120));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.pal.outline, 4));
    p.drawPath(egg);
    return img;
}

QImage egg_inside(const CharacterSpec& c, int phase) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    // The curled larva that the peek lets shine through the shell; bigger in later phases.
    const double s = 0.55 + 0.12 * phase;
    p.save();
    p.setClipPath(egg_path());
    QRadialGradient glow(EGG_C, EGG_RX);
    glow.setColorAt(0, with_alpha(c.pal.accent, 255));
    glow.setColorAt(1, with_alpha(c.pal.skin_dark, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawPath(egg_path());
    for (int i = 0; i < 5; ++i) {
        const double a = -0.6 + i * 0.55;
        const QPointF q = EGG_C + QPointF(std::cos(a) * 90 * s, std::sin(a) * 110 * s);
        p.setBrush(i % 2 ? c.pal.hair : c.pal.skin);
        p.drawEllipse(q, 60 * s, 52 * s);
    }
    p.restore();
    return img;
}

QImage egg_nest(const CharacterSpec& c) {
    QImage img = blank_canvas();
    Pen pen(img);
    QPainter& p = pen.p;
    Rng rng(seed_of(c.id + "nest"));
    const QPointF o(CANVAS_W / 2.0, SOLE_Y - 40);
    const QPainterPath bowl = smooth_closed({o + QPointF(-300, -40), o + QPointF(0, 10), o + QPointF(300, -40), o + QPointF(250, 30),
                                             o + QPointF(0, 48), o + QPointF(-250, 30)}, 0.9);
    shade_fill(p, bowl, QColor(140, 100, 60), c.pal.outline, 3, true);
    p.save();
    p.setClipPath(bowl);
    for (int i = 0; i < 60; ++i) {
        const QPointF a(o.x() + rng.uniform(-300, 300), o.y() + rng.uniform(-40, 40));
        p.setPen(QPen(QColor(int(rng.uniform(90, 170)), int(rng.uniform(60, 110)), 40), rng.uniform(3, 6), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, a + QPointF(rng.uniform(-60, 60), rng.uniform(-8, 8)));
    }
    p.restore();
    return img;
}

QImage egg_mask(const QRect& rect) {
    return weight_mask(rect, [](double x, double y) {
        const double dx = (x - EGG_C.x()) / (EGG_RX + 30), dy = (y - EGG_C.y()) / (EGG_RY + 30);
        // The crown of the egg swells; its base rests in the nest.
        return (1.0 - smoothstep(0.6, 1.05, std::sqrt(dx * dx + dy * dy))) * (1.0 - smoothstep(EGG_C.y() + 60, EGG_C.y() + EGG_RY, y)) +
               0.0;
    });
}

QImage nest_mask(const QRect& rect) {
    const double top = rect.top(), h = rect.height();
    return weight_mask(rect, [=](double, double y) { return 0.3 * (1.0 - smoothstep(top, top + h * 0.6, y)); });
}

}  // namespace osbn::demo
