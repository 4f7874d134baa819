#include "overlay/input_proxy.h"

#include "overlay/border_frame.h"
#include "overlay/chrome_styles.h"
#include "overlay/overlay_desk.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

namespace osbn::overlay {

InputProxy::InputProxy(OverlayDesk* desk) : QWidget(desk->host()), _desk(desk) {
    setMouseTracking(true);
    // Nothing of the proxy is ever drawn.
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAutoFillBackground(false);
}

void InputProxy::fit_over_box() {
    if (!_desk->border_frame) return;
    const QRect bf = _desk->border_frame->geometry();
    const int tab = _desk->tab_offset();
    setGeometry(bf.x(), bf.y() - tab, bf.width(), bf.height() + tab);
}

QRegion InputProxy::mask_region() const {
    if (!_desk->border_frame) return {};
    const QRect bf = _desk->border_frame->geometry();
    const int tab = _desk->tab_offset();
    QRegion region(0, tab, bf.width(), bf.height());
    for (QPushButton* b : {_desk->btn_tab_hero.data(), _desk->btn_tab_extra.data(), _desk->btn_tab_codex.data()}) {
        if (!b) continue;
        const QRect br = b->geometry();
        if (br.width() <= 0 || br.height() <= 0) continue;
        region += QRect(br.x() - bf.x() - 4, br.y() - (bf.y() - tab) - 4, br.width() + 8, br.height() + 8);
    }
    return region;
}

QWidget* InputProxy::host_child_at(QPoint local) {
    QWidget* host = _desk->host();
    if (!host) return nullptr;
    const bool was = testAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* child = host->childAt(local);
    setAttribute(Qt::WA_TransparentForMouseEvents, was);
    return child;
}

bool InputProxy::is_tab_button(QWidget* w) const {
    return w && (w == _desk->btn_tab_hero || w == _desk->btn_tab_extra || w == _desk->btn_tab_codex);
}

bool InputProxy::is_host_button(QWidget* w) const {
    return w && (is_tab_button(w) || w == _desk->btn_config || w == _desk->btn_close || w == _desk->btn_chars ||
                 w == _desk->btn_done);
}

void InputProxy::set_resting_style(QWidget* w) {
    const ChromeStyles& s = chrome_styles();
    const QString& tab = _desk->active_tab;
    if (w == _desk->btn_config) w->setStyleSheet(s.config_style_normal);
    else if (w == _desk->btn_close) w->setStyleSheet(s.close_style_normal);
    else if (w == _desk->btn_chars) w->setStyleSheet(s.heroes_style_normal);
    else if (w == _desk->btn_done) w->setStyleSheet(s.lock_style_normal);
    else if (w == _desk->btn_tab_hero) w->setStyleSheet(tab == "hero" ? s.tab_hero_active : s.tab_hero_inactive);
    else if (w == _desk->btn_tab_extra) w->setStyleSheet(tab == "extra" ? s.tab_extra_active : s.tab_extra_inactive);
    else if (w == _desk->btn_tab_codex) w->setStyleSheet(tab == "codex" ? s.tab_codex_active : s.tab_codex_inactive);
}

void InputProxy::set_hover_style(QWidget* w) {
    const ChromeStyles& s = chrome_styles();
    if (w == _desk->btn_config) w->setStyleSheet(s.config_style_hover);
    else if (w == _desk->btn_close) w->setStyleSheet(s.close_style_hover);
    else if (w == _desk->btn_chars) w->setStyleSheet(s.heroes_style_hover);
    else if (w == _desk->btn_done) w->setStyleSheet(s.lock_style_hover);
    else if (w == _desk->btn_tab_hero) w->setStyleSheet(s.tab_hero_hover);
    else if (w == _desk->btn_tab_extra) w->setStyleSheet(s.tab_extra_hover);
    else if (w == _desk->btn_tab_codex) w->setStyleSheet(s.tab_codex_hover);
}

namespace {

QRect global_rect(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

bool is_slider(QWidget* w) { return qobject_cast<QAbstractSlider*>(w) != nullptr; }

}  // namespace

void InputProxy::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QWidget* host = _desk->host();
    if (!host) return;
    const QPoint gp = event->globalPosition().toPoint();
    if (!_desk->click_through_mode) _desk->_raise_to_top_debounced();

    if (QFrame* popup = _desk->_ctx_popup) {
        if (global_rect(popup).contains(gp)) {
            if (auto* b = qobject_cast<QPushButton*>(popup->childAt(popup->mapFromGlobal(gp)))) b->click();
            _hovered_btn = nullptr;
            event->accept();
            return;
        }
        popup->close();
        _desk->_ctx_popup = nullptr;
        host->removeEventFilter(_desk);
    }

    QWidget* child = host_child_at(host->mapFromGlobal(gp));

    for (QWidget* panel : {_desk->yellow_glass.data(), _desk->orange_glass.data()}) {
        if (!panel || !panel->isVisible() || !child || child == panel || !panel->isAncestorOf(child)) continue;
        if (auto* b = qobject_cast<QPushButton*>(child)) {
            b->click();
            event->accept();
            return;
        }
        QWidget* target = nullptr;
        for (QWidget* w = child; w && w != panel; w = w->parentWidget()) {
            if (is_slider(w)) {
                target = w;
                break;
            }
        }
        if (target) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(target->mapFromGlobal(gp)), event->globalPosition(),
                              event->button(), event->buttons(), event->modifiers());
            QApplication::sendEvent(target, &press);
            _captured_child = target;
            event->accept();
            return;
        }
        break;
    }

    if (is_host_button(child)) {
        _pressed_button = child;
        static_cast<QPushButton*>(child)->setDown(true);
        event->accept();
        return;
    }

    // Drag start.
    _drag_offset = gp - global_top_left();
    _host_to_proxy = host->frameGeometry().topLeft() - global_top_left();
    _last_drag_pos = gp;
    _last_drag_time = _desk->services().clock();
    _last_drag_stamp = event->timestamp();
    _drag_moves_skipped = false;
    _drag_velocity = {};
    if (_coast_timer) _coast_timer->stop();
    _desk->_coasting = false;
    event->accept();
}

void InputProxy::follow_box() {
    fit_over_box();
    if (!_desk->_config_detached && _desk->_config_active) _desk->_reattach_config_window(false);
    if (!_desk->_drawer_detached && _desk->_drawer_active) _desk->_reattach_drawer_window(false);
}

void InputProxy::mouseMoveEvent(QMouseEvent* event) {
    QWidget* host = _desk->host();
    if (!host) return;
    const QPoint gp = event->globalPosition().toPoint();
    const QPoint local = host->mapFromGlobal(gp);

    if (_captured_child && !_captured_child->isVisible()) _captured_child = nullptr;
    if (_captured_child) {
        QMouseEvent move(QEvent::MouseMove, QPointF(_captured_child->mapFromGlobal(gp)), event->globalPosition(),
                         Qt::NoButton, event->buttons(), event->modifiers());
        QApplication::sendEvent(_captured_child, &move);
        event->accept();
        return;
    }

    if (QFrame* popup = _desk->_ctx_popup; popup && popup->isVisible() && global_rect(popup).contains(gp)) {
        if (_hovered_btn) {
            QWidget* prev = _hovered_btn;
            _hovered_btn = nullptr;
            set_resting_style(prev);
        }
        event->ignore();
        return;
    }

    if (_pressed_button) {
        bool on = false;
        if (is_tab_button(_pressed_button)) {
            on = _pressed_button->geometry().adjusted(-4, -4, 4, 4).contains(local);
        } else {
            on = host_child_at(local) == _pressed_button;
        }
        static_cast<QPushButton*>(_pressed_button.data())->setDown(on);
        event->accept();
        return;
    }

    QWidget* child = host_child_at(local);
    if (child != _hovered_btn) {
        if (_hovered_btn) set_resting_style(_hovered_btn);
        _hovered_btn = child;
        if (is_host_button(child)) set_hover_style(child);
    }

    if (!_drag_offset) return;
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (!_desk->_primary_button_physically_down()) {
        _drag_moves_skipped = true;
        return;
    }
    drag_to(gp, event->timestamp());
    event->accept();
}

double InputProxy::since_last_drag_sample(quint64 stamp) const {
    // The events' own times when both carry one (the X server stamps them as the user moves):
    // a busy frame that holds the events back does not stretch the flick.
    if (stamp != 0 && _last_drag_stamp != 0 && stamp >= _last_drag_stamp) {
        return double(stamp - _last_drag_stamp) / 1000.0;
    }
    return _desk->services().clock() - _last_drag_time;
}

void InputProxy::drag_to(QPoint gp, quint64 stamp) {
    QWidget* host = _desk->host();
    if (!host || !_drag_offset) return;
    const QPoint target = gp - *_drag_offset + _host_to_proxy;
    const QRect sr = _desk->services().screens().available_at_or_primary(gp);
    host->move(clamp_box_on_screen(target, _desk->_screen_clamp_rect(), sr).pos);

    _drag_velocity = sample_velocity(_drag_velocity, _last_drag_pos, gp, since_last_drag_sample(stamp));
    _last_drag_pos = gp;
    _last_drag_time = _desk->services().clock();
    _last_drag_stamp = stamp;
    _drag_moves_skipped = false;
    follow_box();
}

void InputProxy::mouseReleaseEvent(QMouseEvent* event) {
    QWidget* host = _desk->host();
    if (!host) return;
    const QPoint gp = event->globalPosition().toPoint();

    if (_captured_child && event->button() == Qt::LeftButton) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(_captured_child->mapFromGlobal(gp)),
                            event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        QApplication::sendEvent(_captured_child, &release);
        _captured_child = nullptr;
        event->accept();
        return;
    }

    bool coasting_started = false;
    if (event->button() == Qt::LeftButton && _drag_offset) {
        // Moves still queued behind a busy frame when the button went up were skipped by the
        // physical-button test since the last drag step; the release itself tells where the
        // cursor let go, so the window ends under it and the flick's last stretch counts.
        if (_drag_moves_skipped && gp != _last_drag_pos) drag_to(gp, event->timestamp());
        const double since = since_last_drag_sample(event->timestamp());
        if (auto start = coast_start(_drag_velocity, since)) {
            _coast_velocity = *start;
            _desk->_coasting = true;
            if (_desk->snap_timer->isActive()) _desk->snap_timer->stop();
            if (_coast_timer) delete _coast_timer.data();
            _coast_timer = new QTimer(this);
            _coast_timer->setInterval(FRAME_MS);
            connect(_coast_timer, &QTimer::timeout, this, [this] { _coast_step(); });
            _coast_timer->start();
            coasting_started = true;
        } else {
            _desk->save_window_position();
        }
    }
    (void)coasting_started;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }

    if (QFrame* popup = _desk->_ctx_popup; popup && popup->isVisible() && global_rect(popup).contains(gp)) {
        event->accept();
        return;
    }

    if (_pressed_button) {
        auto* button = static_cast<QPushButton*>(_pressed_button.data());
        const QPoint local = host->mapFromGlobal(gp);
        const bool hit = is_tab_button(button) ? button->geometry().adjusted(-4, -4, 4, 4).contains(local)
                                               : host_child_at(local) == button;
        button->setDown(false);
        if (hit) {
            button->repaint();
            QPointer<QPushButton> b(button);
            QTimer::singleShot(50, this, [b] {
                if (b) b->click();
            });
        }
        _pressed_button = nullptr;
        event->accept();
        return;
    }

    _drag_offset.reset();
    _desk->save_window_position();
    _desk->_check_window_snapping(true);
    if (!_desk->click_through_mode) {
        if ((!_desk->_config_active || _desk->_drawer_detached) && !_desk->snap_timer->isActive()) {
            _desk->snap_timer->setInterval(100);
            _desk->snap_timer->start();
        }
    }
    _desk->_force_topmost_side_windows();
    event->accept();
}

void InputProxy::_coast_step() {
    QWidget* host = _desk->host();
    if (!host) return;
    const std::optional<QPoint> step = coast_tick(_coast_velocity);
    if (!step) {
        _coast_done();
        return;
    }
    const QPoint target = host->pos() + *step;
    const QRect sr = _desk->services().screens().available_at_or_primary(host->mapToGlobal(QPoint(0, 0)));
    const Clamped c = clamp_box_on_screen(target, _desk->_screen_clamp_rect(), sr);
    if (c.x_corrected) _coast_velocity.x = 0.0;
    if (c.y_corrected) _coast_velocity.y = 0.0;
    host->move(c.pos);
    follow_box();
}

void InputProxy::_coast_done() {
    if (_coast_timer) _coast_timer->stop();
    _desk->_coasting = false;
    _desk->save_window_position();
    if (!_desk->_config_detached && _desk->_config_active) _desk->_reattach_config_window(true);
    if (!_desk->_drawer_detached && _desk->_drawer_active) _desk->_reattach_drawer_window(false);
    _desk->_check_window_snapping(true);
    if ((!_desk->_config_active || _desk->_drawer_detached) && !_desk->snap_timer->isActive()) {
        _desk->snap_timer->setInterval(100);
        _desk->snap_timer->start();
    }
}

void InputProxy::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void InputProxy::contextMenuEvent(QContextMenuEvent*) { _desk->open_context_menu(); }

void InputProxy::wheelEvent(QWheelEvent* event) {
    for (QWidget* panel : {_desk->yellow_glass.data(), _desk->orange_glass.data()}) {
        if (panel && panel->isVisible()) {
            QApplication::sendEvent(panel, event);
            event->accept();
            return;
        }
    }
    event->ignore();
}

}  // namespace osbn::overlay
