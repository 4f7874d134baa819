// The configuration window and the character drawer beside the box: docking, tear-off, snapping.
#include "base/log.h"
#include "overlay/border_frame.h"
#include "overlay/input_proxy.h"
#include "overlay/overlay_desk.h"
#include "base/log_once.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <stdexcept>
#include <limits>

namespace osbn::overlay {
namespace {

void start_snap_timer(QTimer* t) {
    if (t->isActive()) return;
    t->setInterval(100);
    t->start();
}

}  // namespace

QWidget* OverlayDesk::build_config_window() {
    if (!hooks.make_config_window) throw std::runtime_error("no configuration window");
    ConfigWindowPart* part = hooks.make_config_window();
    QWidget* w = part ? part->widget() : nullptr;
    if (!w) throw std::runtime_error("the configuration window was not built");
    return w;
}

void OverlayDesk::open_config_window_placeholder() {
    const double now = _svc.clock();
    if (now - _last_config_toggle < 0.15) return;
    _last_config_toggle = now;
    try {
        if (!config_window) {
            config_window = build_config_window();
            config_window->hide();
        }
        if (config_window->isVisible()) {
            if (ConfigWindowPart* ops = config_part()) {
                ops->on_close_requested();
            } else {
                config_window->hide();
            }
            if (config_window && !config_window->isVisible()) {
                _config_detached = false;
                _config_active = false;
            }
            return;
        }
        _config_on_right = _drawer_active && !_drawer_on_right;
        _config_detached = false;
        _config_active = true;
        config_window->show();
        _reattach_config_window(false);
        config_window->activateWindow();
    } catch (const std::exception& e) {
        log(std::string("[Overlay] Failed to load Config Window: ") + e.what());
    }
}

void OverlayDesk::_prewarm_config_window() {
    if (config_window) return;
    try {
        config_window = build_config_window();
        config_window->hide();
        log("[Config] Pre-warmed config window in background");
    } catch (const std::exception& e) {
        log(std::string("[Config] Pre-warm failed: ") + e.what());
    }
}

void OverlayDesk::_reattach_config_window(bool animate) {
    if (_swap_resizing || _config_detached || !_config_active || !border_frame || !_host) return;
    const QRect box = box_global();
    const QRect sr = _svc.screens().available_at_or_primary(box.topLeft());
    QSize size(460, 620);
    if (config_window) size = QSize(config_window->width(), config_window->height());
    const bool old_side = _config_on_right;
    const ConfigDock dock = config_dock(box, sr, size, _config_on_right);
    _config_on_right = dock.on_right;
    if (dock.on_right != old_side && _drawer_active && !_drawer_detached) _reattach_drawer_window(animate);
    if (!config_window || !config_window->isVisible()) return;
    QWidget* w = config_window;
    if (animate && !_config_anim.is_first_move) {
        if (!_config_anim.anim) {
            _config_anim.anim = new QPropertyAnimation(w, "pos", w);
            _config_anim.anim->setEasingCurve(QEasingCurve::OutExpo);
            _config_anim.anim->setDuration(350);
        }
        if (w->pos() != dock.target) {
            _config_anim.anim->stop();
            _config_anim.anim->setEndValue(dock.target);
            _config_anim.anim->start();
        }
    } else {
        w->move(dock.target);
        _config_anim.is_first_move = false;
    }
}

void OverlayDesk::toggle_drawer() {
    const double now = _svc.clock();
    if (now - _last_drawer_toggle < 0.15) return;
    _last_drawer_toggle = now;
    if (!drawer_window) {
        if (!hooks.make_drawer) return;
        DrawerPart* part = hooks.make_drawer();
        drawer_window = part ? part->widget() : nullptr;
        if (!drawer_window) return;
        drawer_window->installEventFilter(this);
        try {
            if (DrawerPart* ops = drawer_part()) _beast_id_set = ops->beast_ids();
            if (btn_tab_hero) btn_tab_hero->update();
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "reading the beast roster");
        }
    }
    if (drawer_window->isVisible()) {
        drawer_window->hide();
        _drawer_detached = _drawer_active = _drawer_on_right = false;
        return;
    }
    if (!_config_active) _config_on_right = false;
    _auto_moving_drawer = true;
    _drawer_detached = false;
    _drawer_active = true;
    _drawer_on_right = !_config_on_right;
    drawer_window->show();
    _reattach_drawer_window(false);
    _auto_moving_drawer = false;
}

void OverlayDesk::_reattach_drawer_window(bool animate) {
    if (_drawer_detached || !drawer_window || !drawer_window->isVisible() || !border_frame || !_host) return;
    QWidget* d = drawer_window;
    const QRect box = box_global();
    const QRect target = drawer_dock_rect(box, d->width(), _config_on_right);
    if (DrawerPart* ops = drawer_part()) ops->set_side(_config_on_right ? "left" : "right");
    _auto_moving_drawer = true;
    if (animate && !_drawer_anim.is_first_move) {
        if (!_drawer_anim.anim) {
            _drawer_anim.anim = new QPropertyAnimation(d, "geometry", d);
            _drawer_anim.anim->setEasingCurve(QEasingCurve::OutExpo);
            _drawer_anim.anim->setDuration(350);
        }
        if (d->geometry() != target) {
            _drawer_anim.anim->stop();
            _drawer_anim.anim->setEndValue(target);
            _drawer_anim.anim->start();
        }
    } else {
        d->setGeometry(target);
        _drawer_anim.is_first_move = false;
    }
    _auto_moving_drawer = false;
}

void OverlayDesk::_update_drawer_border(double dx, double snap_dist) {
    if (!drawer_window) return;
    DrawerPart* ops = drawer_part();
    QFrame* bg = ops ? ops->bg_frame() : nullptr;
    if (bg) bg->setStyleSheet(drawer_border_style(dx, snap_dist, _config_on_right));
}

bool OverlayDesk::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::Move && drawer_window && obj == drawer_window.data()) {
        const bool anim_running = _drawer_anim.anim && _drawer_anim.anim->state() == QAbstractAnimation::Running;
        if (!_auto_moving_drawer && !anim_running && !_drawer_detached) {
            _drawer_detached = true;
            _drawer_active = false;
            _drawer_on_right = false;
            if (DrawerPart* ops = drawer_part()) {
                ops->trigger_tear_glow();
                ops->set_standalone();
            }
            if (!snap_timer->isActive() && !click_through_mode) start_snap_timer(snap_timer);
        }
    }
    if (_ctx_popup) {
        if (obj == _ctx_popup.data() && event->type() == QEvent::WindowDeactivate) {
            _close_ctx_popup();
            return QObject::eventFilter(obj, event);
        }
        if (obj == _host.data() && event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && !_ctx_popup->geometry().contains(me->globalPosition().toPoint())) {
                _close_ctx_popup();
                _host->removeEventFilter(this);
                return false;
            }
        }
    }
    return QObject::eventFilter(obj, event);
}

void OverlayDesk::_check_window_snapping(bool force) {
    if (click_through_mode || !_snapping_enabled) return;
    if (!force && (QApplication::mouseButtons() & Qt::LeftButton)) return;
    if (_coasting) {
        if (_input_proxy && _input_proxy->_coast_timer && _input_proxy->_coast_timer->isActive()) return;
        _coasting = false;
        log("[Snap] cleared stale _coasting flag (interrupted coast)");
    }
    if (_swap_resizing || !border_frame || !_host) return;

    QRect box = box_global();
    if (config_window && config_window->isVisible() && !_config_active) {
        const int w = config_window->width() > 0 ? config_window->width() : 460;
        const int br = box.x() + box.width();
        std::optional<Side> occupied;
        if (drawer_window && drawer_window->isVisible() && _drawer_active && !_drawer_detached) {
            occupied = occupied_side(drawer_window->x(), box);
        }
        if (auto side = snap_side(config_window->x(), br + 10, box.x() - w - 10, occupied, 200.0)) {
            _config_on_right = *side == Side::Right;
            _config_detached = false;
            _config_active = true;
            _reattach_config_window(true);
            if (!_drawer_detached) snap_timer->stop();
        }
    }

    if (!_drawer_detached || !drawer_window || !drawer_window->isVisible()) return;
    box = box_global();
    const int br = box.x() + box.width();
    QWidget* d = drawer_window;
    std::optional<Side> occupied;
    if (config_window && config_window->isVisible() && _config_active) occupied = occupied_side(config_window->x(), box);
    double best = std::numeric_limits<double>::infinity();
    const auto side = snap_side(d->geometry().x(), br, box.x() - d->width(), occupied, 200.0, &best);
    _update_drawer_border(best, 200);
    if (!side) return;
    const bool snap_to_right = *side == Side::Right;
    _config_on_right = !snap_to_right;
    _drawer_detached = false;
    _drawer_active = true;
    _drawer_on_right = snap_to_right;
    _update_drawer_border(0, 200);
    if (DrawerPart* ops = drawer_part()) {
        ops->trigger_snap_glow();
        ops->set_side(snap_to_right ? "right" : "left");
    }
    if (!_config_detached) snap_timer->stop();
    _reattach_drawer_window(true);
}

}  // namespace osbn::overlay
