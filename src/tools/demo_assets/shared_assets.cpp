// Files shared by all characters: the interface art the chrome names and the sounds.
#include <QBuffer>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <QtEndian>

#include <cmath>

#include "tools/demo_assets/art_util.h"
#include "tools/demo_assets/families.h"

namespace osbn::demo {

namespace {

const QColor GOLD(226, 186, 92), GOLD_DARK(120, 84, 30), INK(16, 14, 22);

QImage logo() {
    QImage img = blank_image(300, 116);
    Pen pen(img);
    QPainter& p = pen.p;
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(46);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("OSTREBANE"));
    // Fit the lettering into 276 x 54 px whatever the font's metrics.
    const QRectF r = text.boundingRect();
    const double k = std::min(276.0 / r.width(), 54.0 / r.height());
    text = QTransform().translate(150, 60).scale(k, k).translate(-r.center().x(), -r.center().y()).map(text);
    QLinearGradient g(0, 30, 0, 90);
    g.setColorAt(0, GOLD.lighter(140));
    g.setColorAt(0.5, GOLD);
    g.setColorAt(1, GOLD_DARK);
    p.setPen(QPen(INK, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(text);
    // A star above and a rule below.
    const QPainterPath star = star_path(QPointF(150, 17), 4, 16, 5);
    p.setPen(QPen(INK, 2));
    p.setBrush(GOLD.lighter(130));
    p.drawPath(star);
    p.setPen(QPen(GOLD, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 100), QPointF(128, 100));
    p.drawLine(QPointF(172, 100), QPointF(270, 100));
    p.setBrush(GOLD);
    p.drawEllipse(QPointF(150, 100), 5, 5);
    return img;
}

QImage stats_panel(const QColor& edge) {
    // 200 x 197 on screen; drawn at twice the size for sharp scaling.
    QImage img = blank_image(400, 394);
    Pen pen(img);
    QPainter& p = pen.p;
    QPainterPath plate;
    plate.addRoundedRect(QRectF(8, 8, 384, 378), 26, 26);
    QLinearGradient g(0, 0, 0, 394);
    g.setColorAt(0, QColor(20, 24, 34, 235));
    g.setColorAt(1, QColor(6, 8, 14, 235));
    p.setPen(QPen(edge, 5));
    p.setBrush(g);
    p.drawPath(plate);
    p.setPen(QPen(with_alpha(edge, 120), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(22, 22, 356, 350), 18, 18);
    // Corner ornaments and a divider under the name line. The name sits in the top quarter and
    // the rows start right below it: the divider lies in the narrow gap between the two (35 px
    // down the panel on screen), not across a row.
    p.setBrush(edge);
    for (QPointF c : {QPointF(22, 22), QPointF(378, 22), QPointF(22, 372), QPointF(378, 372)}) {
        QPainterPath d;
        d.moveTo(c + QPointF(0, -10));
        d.lineTo(c + QPointF(10, 0));
        d.lineTo(c + QPointF(0, 10));
        d.lineTo(c + QPointF(-10, 0));
        d.closeSubpath();
        p.drawPath(d);
    }
    p.setPen(QPen(with_alpha(edge, 200), 3));
    p.drawLine(QPointF(70, 70), QPointF(330, 70));
    return img;
}

QImage tab_icon(int kind) {
    QImage img = blank_image(64, 64);
    Pen pen(img);
    QPainter& p = pen.p;
    static const QColor cols[4] = {QColor(0, 220, 255), QColor(255, 210, 60), QColor(120, 255, 180), QColor(255, 180, 60)};
    const QColor col = cols[kind];
    p.setPen(QPen(INK, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(col);
    QPainterPath path;
    switch (kind) {
    case 0:  // hero: a shield
        path.moveTo(32, 6); path.lineTo(54, 14); path.quadTo(54, 44, 32, 58); path.quadTo(10, 44, 10, 14); path.closeSubpath();
        break;
    case 1:  // origins: a star
        path = star_path(QPointF(32, 33), 5, 26, 11);
        break;
    case 2:  // codex: an open book
        path.moveTo(6, 16); path.quadTo(20, 10, 32, 18); path.quadTo(44, 10, 58, 16); path.lineTo(58, 52);
        path.quadTo(44, 46, 32, 54); path.quadTo(20, 46, 6, 52); path.closeSubpath();
        break;
    default:  // beast: a bee
        path.addEllipse(QPointF(32, 36), 14, 18);
        p.setBrush(QColor(230, 240, 255, 200));
        p.drawEllipse(QPointF(18, 20), 12, 8);
        p.drawEllipse(QPointF(46, 20), 12, 8);
        p.setBrush(col);
        break;
    }
    p.drawPath(path);
    if (kind == 3) {
        p.setPen(QPen(INK, 5));
        p.drawLine(QPointF(20, 34), QPointF(44, 34));
        p.drawLine(QPointF(22, 44), QPointF(42, 44));
    }
    return img;
}

// ICO file holding PNG images (the layout every current reader accepts).
QByteArray ico_bytes(const std::vector<QImage>& images) {
    QByteArray out;
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    std::vector<QByteArray> pngs;
    for (const auto& img : images) pngs.push_back(png_bytes(img));
    u16(0); u16(1); u16(quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int w = images[i].width(), h = images[i].height();
        out.append(char(w >= 256 ? 0 : w));
        out.append(char(h >= 256 ? 0 : h));
        out.append(char(0)); out.append(char(0));
        u16(1); u16(32);
        u32(quint32(pngs[i].size()));
        u32(offset);
        offset += quint32(pngs[i].size());
    }
    for (const auto& png : pngs) out.append(png);
    return out;
}

QImage app_icon(int size) {
    QImage img = blank_image(size, size);
    Pen pen(img);
    QPainter& p = pen.p;
    p.scale(size / 64.0, size / 64.0);
    QRadialGradient g(QPointF(26, 24), 40);
    g.setColorAt(0, QColor(60, 70, 120));
    g.setColorAt(1, QColor(12, 14, 30));
    p.setPen(QPen(GOLD, 3));
    p.setBrush(g);
    p.drawEllipse(QPointF(32, 32), 29, 29);
    const QPainterPath star = star_path(QPointF(32, 32), 4, 22, 7);
    p.setPen(QPen(INK, 1.5));
    p.setBrush(GOLD.lighter(120));
    p.drawPath(star);
    return img;
}

// --- sounds -----------------------------------------------------------------------------

constexpr int RATE = 22050;

std::vector<double> tone(double seconds, const std::function<double(double)>& f) {
    std::vector<double> s(size_t(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(double(i) / RATE);
    return s;
}

double env(double t, double attack, double decay) { return std::min(1.0, t / attack) * std::exp(-t / decay); }

// Looping sounds fade in and out over 20 ms at their ends so the loop point does not click.
std::vector<double> loop_fade(std::vector<double> s) {
    const size_t n = std::min<size_t>(s.size() / 2, RATE / 50);
    for (size_t i = 0; i < n; ++i) {
        s[i] *= double(i) / n;
        s[s.size() - 1 - i] *= double(i) / n;
    }
    return s;
}

std::vector<double> noise(double seconds, uint64_t seed, double lowpass) {
    Rng rng(seed);
    double y = 0;
    return tone(seconds, [&](double) { y += lowpass * (rng.uniform(-1, 1) - y); return y; });
}

}  // namespace

QByteArray wav_bytes(const std::vector<double>& samples, int rate) {
    QByteArray out;
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    const quint32 data = quint32(samples.size() * 2);
    out.append("RIFF", 4); u32(36 + data); out.append("WAVE", 4);
    out.append("fmt ", 4); u32(16); u16(1); u16(1); u32(quint32(rate)); u32(quint32(rate * 2)); u16(2); u16(16);
    out.append("data", 4); u32(data);
    for (double v : samples) u16(quint16(qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0))));
    return out;
}

void write_interface(AssetWriter& w) {
    w.png("interface/ostrebane_logo.png", logo());
    w.png("interface/stats_panel_hero.png", stats_panel(QColor(0, 220, 255)));
    w.png("interface/stats_panel_beast.png", stats_panel(QColor(255, 190, 60)));
    w.png("interface/hero.png", tab_icon(0));
    w.png("interface/origins.png", tab_icon(1));
    w.png("interface/codex.png", tab_icon(2));
    w.png("interface/beast.png", tab_icon(3));
    w.bytes("interface/ostrebane.ico", ico_bytes({app_icon(16), app_icon(32), app_icon(48), app_icon(64), app_icon(256)}));
}

void write_gear_sounds(AssetWriter& w) {
    const auto put = [&](const std::string& file, const std::vector<double>& s) { w.bytes("interface/gear_sounds/" + file, wav_bytes(s, RATE)); };
    // Metal: a bright clang with inharmonic partials.
    put("equip_metal.wav", tone(0.6, [](double t) {
        return 0.5 * env(t, 0.002, 0.18) * (std::sin(2 * M_PI * 880 * t) + 0.6 * std::sin(2 * M_PI * 1397 * t) + 0.4 * std::sin(2 * M_PI * 2217 * t)) / 2.0;
    }));
    // Blade: a swept ring.
    put("equip_blade.wav", tone(0.5, [](double t) { return 0.45 * env(t, 0.01, 0.14) * std::sin(2 * M_PI * (1800 + 2400 * t) * t); }));
    // Wood: a low knock.
    put("equip_wood.wav", tone(0.3, [](double t) { return 0.7 * env(t, 0.001, 0.05) * std::sin(2 * M_PI * 180 * t) * (1 + 0.3 * std::sin(2 * M_PI * 410 * t)); }));
    // Cloth: a soft filtered rustle.
    {
        auto s = noise(0.4, seed_of("cloth"), 0.08);
        for (size_t i = 0; i < s.size(); ++i) s[i] *= 2.2 * env(double(i) / RATE, 0.05, 0.12);
        put("equip_cloth.wav", s);
    }
    // Magic: a rising shimmer of fifths.
    put("equip_magic.wav", tone(0.9, [](double t) {
        return 0.3 * env(t, 0.08, 0.4) * (std::sin(2 * M_PI * 660 * (1 + 0.3 * t) * t) + std::sin(2 * M_PI * 990 * (1 + 0.3 * t) * t));
    }));
    // Chime: a bell.
    put("equip_chime.wav", tone(1.0, [](double t) { return 0.4 * env(t, 0.002, 0.35) * (std::sin(2 * M_PI * 1320 * t) + 0.5 * std::sin(2 * M_PI * 2640 * t)); }));
    // Buzz: a short bee hum.
    put("equip_buzz.wav", tone(0.45, [](double t) {
        return 0.35 * env(t, 0.02, 0.2) * std::tanh(3 * std::sin(2 * M_PI * 220 * t + 2 * std::sin(2 * M_PI * 30 * t)));
    }));
    // The banner picker's own sounds.
    {
        auto s = noise(0.5, seed_of("banner"), 0.15);
        for (size_t i = 0; i < s.size(); ++i) s[i] *= 1.6 * env(double(i) / RATE, 0.02, 0.15) * (1 + 0.5 * std::sin(2 * M_PI * 12 * i / RATE));
        put("banner.wav", s);
    }
    put("post.wav", tone(0.35, [](double t) { return 0.7 * env(t, 0.001, 0.07) * std::sin(2 * M_PI * 120 * t); }));
}

void write_character_sounds(AssetWriter& w, const CharacterSpec& c) {
    const std::string dir = c.id + "/sounds/";
    const auto put = [&](const std::string& file, const std::vector<double>& s) { w.bytes(dir + file, wav_bytes(s, RATE)); };
    // A quiet ambience loop in the character's own key.
    const double base = 110.0 * std::pow(2.0, double(seed_of(c.id) % 7) / 12.0);
    {
        auto wind = noise(3.0, seed_of(c.id + "wind"), 0.02);
        std::vector<double> s(wind.size());
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = double(i) / RATE;
            s[i] = 0.6 * wind[i] + 0.08 * std::sin(2 * M_PI * base * t) * (0.6 + 0.4 * std::sin(2 * M_PI * t / 3.0));
        }
        put("background_sound.wav", loop_fade(s));
    }
    if (c.id == "nomvek") {
        put("Nomvek_background.wav", loop_fade(tone(3.0, [](double t) {
            return 0.25 * std::sin(2 * M_PI * 55 * t) * (0.7 + 0.3 * std::sin(2 * M_PI * t / 1.5)) + 0.05 * std::sin(2 * M_PI * 82.5 * t);
        })));
    }
    for (size_t i = 0; i < c.gaze_files.size(); ++i) {
        const double f0 = 300 + 60 * double(i);
        put(c.gaze_files[i], tone(1.2, [=](double t) {
            const double vib = std::sin(2 * M_PI * 5 * t) * 8;
            return 0.3 * env(t, 0.05, 0.5) * (std::sin(2 * M_PI * (f0 + vib) * t) + 0.4 * std::sin(2 * M_PI * 2 * (f0 + vib) * t));
        }));
    }
    if (!c.beast) return;
    put("bee_walking_sound.wav", loop_fade(tone(1.0, [](double t) {
        const double step = std::fmod(t, 0.125);
        return 0.5 * std::exp(-step / 0.012) * std::sin(2 * M_PI * 900 * step);
    })));
    put("bee_wings_rubbing_sound.wav", loop_fade([] {
        auto s = noise(1.0, seed_of("rub"), 0.5);
        for (size_t i = 0; i < s.size(); ++i) s[i] *= 0.5 * (0.5 + 0.5 * std::sin(2 * M_PI * 40 * double(i) / RATE));
        return s;
    }()));
    put("bee_hovering_sound.wav", loop_fade(tone(1.0, [](double t) { return 0.35 * std::tanh(2.5 * std::sin(2 * M_PI * 190 * t + 0.8 * std::sin(2 * M_PI * 7 * t))); })));
    put("first_bloom_sound.wav", tone(1.4, [](double t) {
        return 0.3 * env(t, 0.02, 0.5) * (std::sin(2 * M_PI * 523 * t) + std::sin(2 * M_PI * 659 * t) + std::sin(2 * M_PI * 784 * t)) / 1.5;
    }));
}

}  // namespace osbn::demo
