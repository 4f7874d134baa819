#include "tools/demo_assets/art_util.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "tools/demo_assets/characters.h"

namespace osbn::demo {

QImage blank_image(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage blank_canvas() { return blank_image(CANVAS_W, CANVAS_H); }

Pen::Pen(QImage& image) : p(&image) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

namespace {
void catmull(QPainterPath& path, const std::vector<QPointF>& pts, size_t i, bool closed, double k) {
    const size_t n = pts.size();
    auto at = [&](long j) -> QPointF {
        if (closed) return pts[size_t((j % long(n) + long(n)) % long(n))];
        return pts[size_t(std::clamp<long>(j, 0, long(n) - 1))];
    };
    const QPointF p0 = at(long(i) - 1), p1 = at(long(i)), p2 = at(long(i) + 1), p3 = at(long(i) + 2);
    const QPointF c1 = p1 + (p2 - p0) * (k / 6.0);
    const QPointF c2 = p2 - (p3 - p1) * (k / 6.0);
    path.cubicTo(c1, c2, p2);
}
}  // namespace

QPainterPath smooth_closed(const std::vector<QPointF>& pts, double tension) {
    QPainterPath path;
    if (pts.size() < 3) return path;
    path.moveTo(pts[0]);
    for (size_t i = 0; i < pts.size(); ++i) catmull(path, pts, i, true, tension);
    path.closeSubpath();
    return path;
}

QPainterPath smooth_open(const std::vector<QPointF>& pts, double tension) {
    QPainterPath path;
    if (pts.size() < 2) return path;
    path.moveTo(pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i) catmull(path, pts, i, false, tension);
    return path;
}

QPainterPath symmetric_shape(double cx, const std::vector<QPointF>& right_half, double tension) {
    std::vector<QPointF> pts;
    for (const auto& q : right_half) pts.emplace_back(cx + q.x(), q.y());
    for (auto it = right_half.rbegin(); it != right_half.rend(); ++it) pts.emplace_back(cx - it->x(), it->y());
    return smooth_closed(pts, tension);
}

QPainterPath limb(const std::vector<QPointF>& centre, const std::vector<double>& half_widths) {
    std::vector<QPointF> left, right;
    for (size_t i = 0; i < centre.size(); ++i) {
        const QPointF a = centre[i > 0 ? i - 1 : i];
        const QPointF b = centre[i + 1 < centre.size() ? i + 1 : i];
        QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        if (len > 1e-9) d /= len;
        const QPointF nrm(-d.y(), d.x());
        right.push_back(centre[i] + nrm * half_widths[i]);
        left.push_back(centre[i] - nrm * half_widths[i]);
    }
    std::vector<QPointF> pts = right;
    for (auto it = left.rbegin(); it != left.rend(); ++it) pts.push_back(*it);
    return smooth_closed(pts, 0.9);
}

void shade_fill(QPainter& p, const QPainterPath& path, const QColor& base, const QColor& outline, double outline_w,
                bool vertical) {
    const QRectF r = path.boundingRect();
    QLinearGradient g = vertical ? QLinearGradient(r.topLeft(), r.bottomLeft()) : QLinearGradient(r.topLeft(), r.topRight());
    g.setColorAt(0.0, base.lighter(122));
    g.setColorAt(0.35, base.lighter(108));
    g.setColorAt(0.7, base);
    g.setColorAt(1.0, base.darker(135));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
    if (outline_w > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(outline, outline_w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
}

void soft_spot(QPainter& p, const QPainterPath& clip, QPointF centre, double radius, const QColor& colour) {
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, colour);
    g.setColorAt(1.0, with_alpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

uint64_t Rng::next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * double(next() >> 11) * (1.0 / 9007199254740992.0); }

uint64_t seed_of(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

QRect opaque_bounds(const QImage& image, int pad) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            x0 = std::min(x0, x); x1 = std::max(x1, x);
            y0 = std::min(y0, y); y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return QRect(img.width() / 2 - 1, img.height() / 2 - 1, 2, 2);
    QRect r(QPoint(x0 - pad, y0 - pad), QPoint(x1 + pad, y1 + pad));
    return r.intersected(img.rect());
}

QImage crop(const QImage& image, const QRect& rect) {
    return image.copy(rect).convertToFormat(QImage::Format_ARGB32);
}

osbn::json crop_json(const QRect& rect) {
    osbn::json j;
    j["canvas_w"] = CANVAS_W;
    j["canvas_h"] = CANVAS_H;
    j["x"] = rect.x() + rect.width() / 2.0;
    j["y"] = rect.y() + rect.height() / 2.0;
    j["w"] = rect.width();
    j["h"] = rect.height();
    return j;
}

double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

QImage weight_mask(const QRect& rect, const std::function<double(double, double)>& weight) {
    QImage img(rect.width(), rect.height(), QImage::Format_ARGB32);
    for (int y = 0; y < rect.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < rect.width(); ++x) {
            const double w = std::clamp(weight(rect.x() + x + 0.5, rect.y() + y + 0.5), 0.0, 1.0);
            const int v = int(std::lround(w * 255.0));
            row[x] = qRgba(v, v, v, 255);
        }
    }
    return img;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor with_alpha(const QColor& c, int alpha) {
    QColor out = c;
    out.setAlpha(alpha);
    return out;
}

QPainterPath star_path(QPointF centre, int points, double outer, double inner) {
    QPainterPath star;
    for (int k = 0; k < 2 * points; ++k) {
        const double a = k * M_PI / points - M_PI / 2, r = (k % 2) ? inner : outer;
        const QPointF q = centre + QPointF(std::cos(a) * r, std::sin(a) * r);
        if (k == 0) star.moveTo(q); else star.lineTo(q);
    }
    star.closeSubpath();
    return star;
}

}  // namespace osbn::demo
