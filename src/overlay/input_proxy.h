#pragma once
// The move-mode input surface over the character box. It lies on top of the overlay window's
// other widgets, covering the box and the band of tab buttons above it; the overlay window takes
// input only inside the proxy's mask. The widgets beneath never see the mouse: the proxy works
// out which one is under the cursor and acts for it (clicks, pressed and hover looks, panels'
// sliders and wheel), opens the context menu, and drags the overlay with coasting.
#include "overlay/desk_geometry.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QTimer;

namespace osbn::overlay {

class OverlayDesk;

class InputProxy : public QWidget {
public:
    explicit InputProxy(OverlayDesk* desk);

    // Lays the proxy over the box and the tab band.
    void fit_over_box();
    // The region that takes input: the box, and each tab button grown by 4 px (proxy coordinates).
    QRegion mask_region() const;
    QPoint global_top_left() const { return mapToGlobal(QPoint(0, 0)); }

    QPointer<QWidget> _captured_child;
    QPointer<QWidget> _pressed_button;
    QPointer<QWidget> _hovered_btn;
    std::optional<QPoint> _drag_offset;
    QPoint _host_to_proxy;
    QPoint _last_drag_pos;
    double _last_drag_time = 0.0;
    quint64 _last_drag_stamp = 0;  // the event time (ms) of the last drag sample, 0 when unknown
    bool _drag_moves_skipped = false;  // a move since the last drag step came with the button up
    Velocity _drag_velocity;
    QPointer<QTimer> _coast_timer;
    Velocity _coast_velocity;

    void _coast_step();
    void _coast_done();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    OverlayDesk* _desk;
    // The host's widget under a host-local point, looking through the proxy itself.
    QWidget* host_child_at(QPoint local);
    bool is_host_button(QWidget* w) const;
    bool is_tab_button(QWidget* w) const;
    void set_resting_style(QWidget* w);
    void set_hover_style(QWidget* w);
    void follow_box();
    // One step of the window drag: the box follows the cursor at `gp`, the velocity is sampled.
    void drag_to(QPoint gp, quint64 stamp);
    // Seconds from the last drag sample to an event stamped `stamp` (0: not stamped).
    double since_last_drag_sample(quint64 stamp) const;
};

}  // namespace osbn::overlay
