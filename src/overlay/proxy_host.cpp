// The overlay window's side of the input proxy, and its own mouse handlers.
#include "overlay/border_frame.h"
#include "overlay/input_proxy.h"
#include "overlay/overlay_desk.h"

#include <QMouseEvent>

namespace osbn::overlay {
namespace {

// The overlay window takes input only where the visible proxy wants it.
void push_input_region(OverlayDesk& desk) {
    QWidget* host = desk.host();
    if (!host || !host->internalWinId() || !desk.services().set_input_region) return;
    InputProxy* proxy = desk._input_proxy;
    QRegion region;
    if (proxy && proxy->isVisible() && !desk.click_through_mode) region = proxy->mask().translated(proxy->pos());
    desk.services().set_input_region(desk._window_id(), region);
}

}  // namespace

void OverlayDesk::_show_input_proxy() {
    if (!_host) return;
    if (!_input_proxy) _input_proxy = new InputProxy(this);
    _input_proxy->fit_over_box();
    _apply_input_proxy_mask();
    _input_proxy->show();
    _input_proxy->raise();
    _input_proxy->activateWindow();
    _input_proxy->setFocus();
    push_input_region(*this);
}

void OverlayDesk::_hide_input_proxy() {
    if (_input_proxy) _input_proxy->hide();
    push_input_region(*this);
}

void OverlayDesk::_apply_input_proxy_mask() {
    if (!_input_proxy) return;
    _input_proxy->setMask(_input_proxy->mask_region());
    // Chrome raised meanwhile must not come between the proxy and the mouse.
    _input_proxy->raise();
    push_input_region(*this);
}

bool OverlayDesk::hit_test_passes_through(QPoint global) const {
    if (click_through_mode || !border_frame || !_host) return false;
    return !border_frame->geometry().contains(_host->mapFromGlobal(global));
}

void OverlayDesk::host_mouse_press(QMouseEvent* e) {
    QWidget* h = _host;
    if (!h) return;
    const QPoint p = e->globalPosition().toPoint();
    const bool frame_visible = border_frame && border_frame->isVisible();
    if (e->button() == Qt::LeftButton) {
        _dragging_window = frame_visible ? border_frame->geometry().contains(e->position().toPoint()) : true;
        if (_dragging_window) {
            _window_drag_offset = p - h->frameGeometry().topLeft();
            _config_active = false;
        }
        e->accept();
    } else if (e->button() == Qt::RightButton) {
        if (frame_visible && !border_frame->geometry().contains(e->position().toPoint())) {
            e->accept();
            return;
        }
        open_context_menu();
        e->accept();
    } else {
        e->ignore();
    }
}

void OverlayDesk::host_mouse_move(QMouseEvent* e) {
    if (!_host || !_dragging_window) return;
    if (e->buttons() & Qt::LeftButton) {
        _host->move(e->globalPosition().toPoint() - _window_drag_offset);
        e->accept();
    } else {
        _dragging_window = false;
        e->ignore();
    }
}

void OverlayDesk::host_mouse_release(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    if (_dragging_window) {
        save_window_position();
        if (!_config_detached && _config_active) _reattach_config_window(true);
        _check_window_snapping(true);
    }
    _dragging_window = false;
    e->accept();
}

}  // namespace osbn::overlay
