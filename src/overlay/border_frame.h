#pragma once
// The painted character box of move mode and the stats panel in its upper-left corner.
#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QString>

namespace osbn::overlay {

// Cyan glowing frame around the character; a plain (invisible) QFrame while `_premium` is false.
class PremiumBorderFrame : public QFrame {
public:
    explicit PremiumBorderFrame(QWidget* parent = nullptr);
    bool _premium = true;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The frame's highlight span for a frame of width `w`: start x and length.
struct ShimmerSpan {
    int x;
    int width;
};
ShimmerSpan shimmer_span(int frame_width);

// Stats panel background: "animations/interface/stats_panel_<type>.png", stretched over the panel.
class StatsPanelWidget : public QFrame {
public:
    explicit StatsPanelWidget(QWidget* parent = nullptr);
    void set_panel_type(const QString& panel_type);
    const QString& panel_type() const { return _panel_type; }

    // Decoded backgrounds shared by every panel of the process (a null entry is retried).
    static QHash<QString, QPixmap>& bg_cache();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _panel_type = "beast";
};

}  // namespace osbn::overlay
