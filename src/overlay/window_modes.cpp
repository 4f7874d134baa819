// Window modes, z-order and the move-mode switch.
#include "base/log.h"
#include "overlay/border_frame.h"
#include "overlay/input_proxy.h"
#include "overlay/overlay_desk.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QLabel>
#include <QTimer>

namespace osbn::overlay {
namespace {

// Without a compositing manager framing it, a window the manager does not handle lets clicks
// through and stays above newly raised windows; a framed one keeps a full input shape.
bool on_x11() { return QGuiApplication::platformName() == "xcb"; }

}  // namespace

Qt::WindowFlags overlay_window_flags(bool wallpaper) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Tool;
    if (!wallpaper) flags |= Qt::WindowStaysOnTopHint;
    flags |= Qt::WindowTransparentForInput;
    if (on_x11()) flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

Qt::WindowFlags floating_window_flags() {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (on_x11()) flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

unsigned long OverlayDesk::_window_id() const {
    return _host ? static_cast<unsigned long>(_host->winId()) : 0;
}

void OverlayDesk::update_window_flags() {
    QWidget* h = _host;
    if (!h) return;
    const bool wallpaper = wallpaper_mode.value_or(false);
    h->setWindowFlags(overlay_window_flags(wallpaper));
    h->setAttribute(Qt::WA_TranslucentBackground, false);
    h->setAttribute(Qt::WA_TranslucentBackground, true);
    h->setAttribute(Qt::WA_NoSystemBackground, true);
    h->show();
    if (!_boot_fadein_done) h->setWindowOpacity(0.0);

    QPointer<OverlayDesk> self(this);
    if (wallpaper && click_through_mode) {
        QTimer::singleShot(150, this, [self] {
            if (self) self->_attach_to_wallpaper_layer();
        });
    } else if (!wallpaper) {
        QTimer::singleShot(50, this, [self] {
            if (self) self->_force_topmost();
        });
    }
    if (click_through_mode) {
        _hide_input_proxy();
    } else {
        _show_input_proxy();
    }
}

void OverlayDesk::_attach_to_wallpaper_layer() {
    const unsigned long handle = _window_id();
    if (handle == 0 || !_svc.lower_to_bottom) {
        log("[Overlay] Wallpaper attach failed: no native window");
        return;
    }
    if (_svc.lower_to_bottom(handle)) {
        log("[Overlay] Wallpaper mode: sent to bottom.");
    } else {
        log("[Overlay] Wallpaper attach failed: the window could not be lowered");
    }
}

void OverlayDesk::_detach_from_wallpaper_layer() {
    const unsigned long handle = _window_id();
    if (handle == 0 || !_svc.raise_topmost) {
        log("[Overlay] Wallpaper detach failed: no native window");
        return;
    }
    if (_svc.raise_topmost(handle)) {
        log("[Overlay] Wallpaper mode: restored to top.");
    } else {
        log("[Overlay] Wallpaper detach failed: the window could not be raised");
    }
}

void OverlayDesk::set_wallpaper_mode(bool enabled) {
    wallpaper_mode = enabled;
    update_window_flags();
    if (hooks.refresh_efficient_mode) {
        hooks.refresh_efficient_mode();
    } else {
        _refresh_efficient_mode();
    }
}

void OverlayDesk::on_change_event(QEvent* event) {
    if (!wallpaper_mode.value_or(false) &&
        (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)) {
        _reassert_topmost();
    }
}

void OverlayDesk::_topmost_call(QWidget* w) {
    if (w && _svc.raise_topmost) _svc.raise_topmost(static_cast<unsigned long>(w->winId()));
}

void OverlayDesk::_force_topmost() {
    if (!_host || !_svc.raise_topmost) {
        log("[Overlay] _force_topmost failed: no native window");
        return;
    }
    _svc.raise_topmost(_window_id());
    _raise_floating_windows();
}

void OverlayDesk::_raise_floating_windows() {
    for (QWidget* w : {static_cast<QWidget*>(_ctx_popup), static_cast<QWidget*>(_welcome_card),
                       static_cast<QWidget*>(_tray_ref_card)}) {
        if (w && w->isVisible()) _topmost_call(w);
    }
}

void OverlayDesk::_force_topmost_side_windows() {
    if (config_window && config_window->isVisible()) _topmost_call(config_window);
    if (drawer_window && drawer_window->isVisible()) _topmost_call(drawer_window);
}

void OverlayDesk::_force_topmost_proxy() {
    if (!_input_proxy || !_input_proxy->isVisible()) return;
    // The proxy lies inside the overlay window: above its siblings there, and the overlay
    // window itself on top of the desktop.
    _input_proxy->raise();
    if (!_svc.raise_topmost) {
        log("[Overlay] _force_topmost_proxy failed: no native window");
        return;
    }
    _svc.raise_topmost(_window_id());
    _raise_floating_windows();
}

void OverlayDesk::_reassert_topmost() {
    if (!click_through_mode) return;
    if (wallpaper_mode.value_or(false)) return;
    if (!_topmost_challenged()) return;
    _reassert_flower_topmost();
    _force_topmost();
}

bool OverlayDesk::_topmost_challenged() {
    if (!_svc.foreground_window) return true;
    const std::optional<unsigned long> fg_read = _svc.foreground_window();
    if (!fg_read) return true;
    const unsigned long fg = *fg_read;
    const std::optional<unsigned long> last = _last_foreground_window;
    _last_foreground_window = fg;
    if (fg == 0 || (last && *last == fg)) return false;
    if (fg == _window_id()) return false;
    if (hooks.flower_window) {
        QWidget* flower = hooks.flower_window();
        if (flower && flower->isVisible() && static_cast<unsigned long>(flower->winId()) == fg) return false;
    }
    if (_svc.is_shell_window && _svc.is_shell_window(fg)) return false;
    return true;
}

void OverlayDesk::_reassert_flower_topmost() {
    if (!hooks.flower_window) return;
    QWidget* flower = hooks.flower_window();
    if (!flower || !flower->isVisible()) return;
    _topmost_call(flower);
}

void OverlayDesk::_raise_to_top_debounced() {
    const double now = _svc.clock();
    if (now - _last_raise_time < 0.1) return;
    _last_raise_time = now;
    _force_topmost();
    if (_host) {
        _host->raise();
        _host->activateWindow();
    }
    if (_input_proxy && _input_proxy->isVisible() && !_ctx_popup) {
        _force_topmost_proxy();
        _input_proxy->raise();
    }
}

void OverlayDesk::_close_ctx_popup() {
    if (_ctx_popup) _ctx_popup->close();
    _ctx_popup = nullptr;
}

void OverlayDesk::toggle_mode() {
    const double now = _svc.clock();
    if (now - _last_toggle_time < 0.2) return;
    _last_toggle_time = now;
    _close_ctx_popup();
    click_through_mode = !click_through_mode;
    if (click_through_mode) {
        if (snap_timer->isActive()) snap_timer->stop();
        QPointer<OverlayDesk> self(this);
        QTimer::singleShot(300, this, [self] {
            if (!self) return;
            if (self->hooks.show_tray_quick_ref) {
                self->hooks.show_tray_quick_ref();
            } else {
                self->_show_tray_quick_ref();
            }
        });
        update_window_flags();
    } else {
        if (_efficient_paused) _resume_render_for_efficient_mode();
        _detach_from_wallpaper_layer();
        update_window_flags();
        _force_topmost();
        if (_host) {
            _host->raise();
            _host->activateWindow();
            _host->setFocus();
        }
        if (_input_proxy && _input_proxy->isVisible()) {
            _force_topmost_proxy();
            _input_proxy->raise();
            _input_proxy->setFocus();
        }
    }
    if (hooks.update_ui_text) {
        hooks.update_ui_text();
    } else {
        _update_ui_text();
    }
}

void OverlayDesk::_update_ui_text() {
    if (click_through_mode && _ctx_popup) _close_ctx_popup();
    const bool on_hero = active_tab == "hero";
    QWidget* chrome[] = {btn_tab_hero, btn_tab_extra, btn_tab_codex, btn_chars, btn_config, btn_close};
    if (click_through_mode) {
        if (border_frame) border_frame->hide();
        for (QWidget* w : chrome) {
            if (w) w->hide();
        }
        if (btn_done) btn_done->hide();
        if (stats_panel) stats_panel->hide();
        if (logo_label) logo_label->hide();
    } else {
        if (border_frame) {
            border_frame->show();
            border_frame->_premium = on_hero;
            border_frame->update();
        }
        for (QWidget* w : chrome) {
            if (w) w->show();
        }
        if (btn_done) {
            btn_done->setVisible(on_hero);
            if (on_hero) btn_done->raise();
        }
        if (stats_panel) {
            stats_panel->setVisible(on_hero);
            if (on_hero) stats_panel->raise();
        }
        if (logo_label) {
            logo_label->setVisible(on_hero);
            if (on_hero) logo_label->raise();
        }
    }
    if (_input_proxy) {
        _input_proxy->raise();
        _apply_input_proxy_mask();
    }
}

}  // namespace osbn::overlay
