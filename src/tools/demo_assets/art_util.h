#pragma once
// Small drawing toolkit shared by the procedural art: smooth outlines, shaded fills, a seeded
// random source, crops and weight masks.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/json_io.h"

namespace osbn::demo {

// A transparent canvas-sized image ready for painting.
QImage blank_canvas();
QImage blank_image(int w, int h);

// Antialiased painter on an image.
struct Pen {
    explicit Pen(QImage& image);
    QPainter p;
};

// Closed outline through the points, rounded with Catmull-Rom splines (`tension` 1 = full).
QPainterPath smooth_closed(const std::vector<QPointF>& pts, double tension = 1.0);
// Open curve through the points.
QPainterPath smooth_open(const std::vector<QPointF>& pts, double tension = 1.0);
// A closed outline from the right half of a left-right symmetric shape (top to bottom, x as
// offsets from cx): the right side is walked down, the mirrored left side back up.
QPainterPath symmetric_shape(double cx, const std::vector<QPointF>& right_half, double tension = 1.0);
// A limb: a band along a centre line with a half width per point.
QPainterPath limb(const std::vector<QPointF>& centre, const std::vector<double>& half_widths);
// A star of `points` tips around `centre`, the first tip straight up; tips at `outer`, notches at
// `inner` from the centre.
QPainterPath star_path(QPointF centre, int points, double outer, double inner);

// Fills with a left-lit horizontal gradient of `base`, then strokes the outline.
void shade_fill(QPainter& p, const QPainterPath& path, const QColor& base, const QColor& outline,
                double outline_w = 4.0, bool vertical = false);
// Soft highlight or shadow clipped to `clip`.
void soft_spot(QPainter& p, const QPainterPath& clip, QPointF centre, double radius, const QColor& colour);

// Deterministic random numbers (splitmix64): the art is the same on every machine and run.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next();
    double uniform(double lo = 0.0, double hi = 1.0);

private:
    uint64_t s_;
};
uint64_t seed_of(const std::string& text);

// The bounding box of the pixels with alpha > 0, grown by `pad` and kept inside the image;
// an empty image gives a 2x2 box at its centre.
QRect opaque_bounds(const QImage& image, int pad = 6);
QImage crop(const QImage& image, const QRect& rect);
// Crop block of the definitions: canvas size, centre and size of `rect` in canvas pixels.
osbn::json crop_json(const QRect& rect);

// A weight mask the size of `rect`: red = green = blue = 255 * weight(x, y) in canvas pixels, alpha 255.
QImage weight_mask(const QRect& rect, const std::function<double(double, double)>& weight);
double smoothstep(double e0, double e1, double x);

QColor mix(const QColor& a, const QColor& b, double t);
QColor with_alpha(const QColor& c, int alpha);

}  // namespace osbn::demo
