#include "overlay/border_frame.h"

#include "base/log.h"
#include "assets/pak_loader.h"

#include <QLinearGradient>
#include <QPainter>

#include <exception>

namespace osbn::overlay {

PremiumBorderFrame::PremiumBorderFrame(QWidget* parent) : QFrame(parent) {}

ShimmerSpan shimmer_span(int frame_width) {
    const double rw = frame_width - 2;
    const int w = static_cast<int>(rw * 0.6);
    const int x = static_cast<int>(1.0 + (rw - w) / 2.0);
    return {x, w};
}

void PremiumBorderFrame::paintEvent(QPaintEvent* event) {
    if (!_premium) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, width() - 2, height() - 2);
    const double rad = 6.0;

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 40, 60));
    p.drawRoundedRect(r, rad, rad);

    p.setBrush(Qt::NoBrush);
    const int glow_alpha[] = {0, 40, 18, 8};
    for (int i = 3; i >= 1; --i) {
        const double grow = 0.3 * i;
        p.setPen(QPen(QColor(0, 220, 255, glow_alpha[i]), 1));
        p.drawRoundedRect(r.adjusted(-grow, -grow, grow, grow), rad + grow, rad + grow);
    }
    p.setPen(QPen(QColor(0, 220, 255, 180), 1));
    p.drawRoundedRect(r, rad, rad);

    const ShimmerSpan span = shimmer_span(width());
    QLinearGradient top(span.x, 0, span.x + span.width, 0);
    top.setColorAt(0.0, QColor(0, 220, 255, 0));
    top.setColorAt(0.5, QColor(0, 255, 255, 200));
    top.setColorAt(1.0, QColor(0, 220, 255, 0));
    p.setPen(QPen(QBrush(top), 1.5));
    const int top_y = static_cast<int>(r.top());
    p.drawLine(span.x, top_y, span.x + span.width, top_y);

    QLinearGradient bottom(span.x, 0, span.x + span.width, 0);
    bottom.setColorAt(0.0, QColor(0, 180, 220, 0));
    bottom.setColorAt(0.5, QColor(0, 200, 240, 80));
    bottom.setColorAt(1.0, QColor(0, 180, 220, 0));
    p.setPen(QPen(QBrush(bottom), 1));
    const int bottom_y = static_cast<int>(r.bottom());
    p.drawLine(span.x, bottom_y, span.x + span.width, bottom_y);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 255, 120));
    const int dot_y = static_cast<int>(r.top()) - 1;
    p.drawEllipse(QRectF(static_cast<int>(r.left()) + 4, dot_y, 3, 3));
    p.drawEllipse(QRectF(static_cast<int>(r.right()) - 4 - 3, dot_y, 3, 3));
}

StatsPanelWidget::StatsPanelWidget(QWidget* parent) : QFrame(parent) {}

QHash<QString, QPixmap>& StatsPanelWidget::bg_cache() {
    static QHash<QString, QPixmap> cache;
    return cache;
}

void StatsPanelWidget::set_panel_type(const QString& panel_type) {
    const QString type = (panel_type == "hero" || panel_type == "beast") ? panel_type : QString("beast");
    if (type == _panel_type) return;
    _panel_type = type;
    update();
}

void StatsPanelWidget::paintEvent(QPaintEvent*) {
    auto& cache = bg_cache();
    QPixmap pix = cache.value(_panel_type);
    if (pix.isNull()) {
        const std::string path = "animations/interface/stats_panel_" + _panel_type.toStdString() + ".png";
        try {
            pix = pak::load_pixmap(path);
        } catch (const std::exception& e) {
            log(std::string("[StatsPanel] Failed to load ") + path + ": " + e.what());
            pix = QPixmap();
        }
        cache.insert(_panel_type, pix);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!pix.isNull()) p.drawPixmap(rect(), pix, pix.rect());
}

}  // namespace osbn::overlay
