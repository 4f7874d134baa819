#include "tools/demo_assets/visuals.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>

#include "tools/demo_assets/art_util.h"

namespace osbn::demo {

namespace {

QImage text_badge(const QString& text, const QColor& fill, const QColor& edge, int w, int h, int px) {
    QImage img = blank_image(w, h);
    Pen pen(img);
    QPainter& p = pen.p;
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(px);
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF r = path.boundingRect();
    const double k = std::min(1.0, std::min((w - 16.0) / r.width(), (h - 16.0) / r.height()));
    path = QTransform().translate(w / 2.0, h / 2.0).scale(k, k).translate(-r.center().x(), -r.center().y()).map(path);
    p.setPen(QPen(edge, std::max(2.5, px / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, fill.lighter(140));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawPath(path);
    return img;
}

QImage halo_picture(const CharacterSpec& c) {
    QImage img = blank_image(360, 360);
    Pen pen(img);
    QPainter& p = pen.p;
    QRadialGradient g(180, 180, 180);
    g.setColorAt(0, with_alpha(c.pal.accent, 0));
    g.setColorAt(0.6, with_alpha(c.pal.accent, 120));
    g.setColorAt(1, with_alpha(c.pal.accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(180, 180), 180, 180);
    return img;
}

QImage zzz_picture(const CharacterSpec& c) {
    QImage img = blank_image(240, 240);
    Pen pen(img);
    QPainter& p = pen.p;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    for (int i = 0; i < 3; ++i) {
        font.setPixelSize(40 + 22 * i);
        QPainterPath path;
        path.addText(30 + i * 60, 220 - i * 70, font, QStringLiteral("Z"));
        p.setPen(QPen(c.pal.outline, 4));
        p.setBrush(QColor(235, 240, 255));
        p.drawPath(path);
    }
    return img;
}

// The character's crest: a small shield with its initial, painted above the character.
QImage crest_picture(const CharacterSpec& c) {
    QImage img = blank_image(140, 160);
    Pen pen(img);
    QPainter& p = pen.p;
    QPainterPath shield;
    shield.moveTo(10, 10);
    shield.lineTo(130, 10);
    shield.lineTo(130, 80);
    shield.quadTo(130, 130, 70, 152);
    shield.quadTo(10, 130, 10, 80);
    shield.closeSubpath();
    QLinearGradient g(0, 0, 0, 160);
    g.setColorAt(0, c.pal.primary.lighter(130));
    g.setColorAt(1, c.pal.primary_dark);
    p.setPen(QPen(c.pal.outline, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(shield);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(78);
    font.setBold(true);
    QPainterPath letter;
    letter.addText(0, 0, font, QString::fromStdString(c.id.substr(0, 1)).toUpper());
    const QRectF r = letter.boundingRect();
    letter.translate(70 - r.center().x(), 72 - r.center().y());
    p.setPen(QPen(c.pal.outline, 3));
    p.setBrush(c.pal.accent);
    p.drawPath(letter);
    return img;
}

}  // namespace

CrestPlace crest_place(const CharacterSpec& c) {
    // The logo is 150 px wide, 15 px from the canvas's right edge, and reaches 71 px down the
    // canvas; the crest picture is 140 x 160 before its scale.
    const int w = static_cast<int>(140 * CREST_SCALE);
    return {narrowest_canvas_width(c) - 15 - 75 - w / 2, 80};
}

QImage plus_one_picture(const CharacterSpec& c) { return text_badge(QStringLiteral("+1"), c.pal.accent, c.pal.outline, 160, 110, 84); }

void write_visuals(AssetWriter& w, const CharacterSpec& c) {
    const std::string dir = c.id + "/";
    w.png(dir + "spells/levelup.png", text_badge(QStringLiteral("LEVEL UP"), c.pal.accent, c.pal.outline, 520, 150, 84));
    w.png(dir + "spells/halo.png", halo_picture(c));
    w.png(dir + "spells/zzz.png", zzz_picture(c));
    w.png(dir + "spells/crest.png", crest_picture(c));
    const auto rgb = [](const QColor& q) { return osbn::json::array({q.red(), q.green(), q.blue()}); };

    osbn::json v;
    v["layers"] = osbn::json::array({{{"id", "back_layer"}}, {{"id", "char_layer"}}, {{"id", "front_layer"}}});
    osbn::json templates;
    templates["spark_burst"] = {
        {"module", SPELL_MODULE_BURST},
        {"layer", 30},
        {"duration", 2.0},
        {"shader", {{"color", rgb(c.pal.accent)}, {"intensity", 1.0}}},
        {"transform", {{"offset_x", 0}, {"offset_y", -300}, {"scale", 1.0}}},
        {"display", {{"width", 700}, {"height", 700}}},
        {"params", {{"count", 28}, {"speed", 1.0}, {"spread", 0.8}}},
    };
    v["templates"] = templates;
    osbn::json assets;
    // Triggered by a brain state: the template with its own colour.
    assets["celebrate"] = {{"template", "spark_burst"}, {"lockout", 3.0},
                           {"shader", {{"color", rgb(c.pal.accent.lighter(130))}}},
                           {"params", {{"count", 40}}}};
    // Shown from the start and never retired; on the character's own layer, so it has no picture.
    assets["aura"] = {{"module", SPELL_MODULE_AURA}, {"class_name", "BloomUVRenderer"}, {"is_persistent", true},
                      {"layer_id", "char_layer"}, {"layer", 2}, {"image", dir + "spells/halo.png"},
                      {"transform", {{"offset_x", 0}, {"offset_y", 0}, {"scale", 1.0}}},
                      {"params", {{"strength", 0.35}, {"color", rgb(c.pal.accent)}}}};
    // Painter pictures: a timed banner and a sleepy Z, both on the front layer.
    assets["levelup"] = {{"image", dir + "spells/levelup.png"}, {"layer_id", "front_layer"}, {"duration", 1.6},
                         {"lockout", 1.0}, {"width", 520}, {"height", 150}};
    assets["sleepy"] = {{"image", dir + "spells/zzz.png"}, {"layer_id", "front_layer"}, {"duration", 2.5}, {"scale", 1.0},
                        {"x", 760}, {"y", 500}};
    // Painted on every frame from the start: the crest, under the logo at the top right, where the
    // move-mode chrome leaves room on every default size of the character (the stats panel takes
    // the top left, and a narrow canvas has no room between the panel and the logo).
    const CrestPlace crest = crest_place(c);
    assets["crest"] = {{"image", dir + "spells/crest.png"}, {"layer_id", "front_layer"}, {"is_persistent", true},
                       {"x", crest.x}, {"y", crest.y}, {"scale", CREST_SCALE}};
    assets["glow"] = {{"image", dir + "spells/halo.png"}, {"layer_id", "back_layer"}, {"duration", 0}, {"scale", 1.2}};
    v["assets"] = assets;
    w.json(dir + "visuals.json", v);
}

}  // namespace osbn::demo
