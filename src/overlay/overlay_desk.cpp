#include "overlay/overlay_desk.h"

#include "base/log.h"
#include "base/paths.h"
#include "assets/pak_loader.h"
#include "overlay/border_frame.h"
#include "overlay/chrome_styles.h"
#include "overlay/efficient_mode.h"
#include "overlay/input_proxy.h"
#include "platform/display_power.h"
#include "platform/foreground.h"
#include "platform/input_shape.h"
#include "platform/pointer_buttons.h"
#include "platform/stacking.h"
#include "base/log_once.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <exception>

namespace osbn::overlay {

DeskServices DeskServices::system() {
    DeskServices s;
    s.raise_topmost = platform::raise_topmost;
    s.lower_to_bottom = platform::lower_to_bottom;
    s.foreground_window = platform::foreground_window;
    s.is_shell_window = platform::is_shell_window;
    s.primary_button_down = platform::primary_button_down;
    s.set_input_region = platform::set_input_region;
    s.clock = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    s.cursor_pos = [] { return QCursor::pos(); };
    s.screens = qt_screens;
    s.screensaver_running = platform::screensaver_running;
    return s;
}

OverlayDesk::OverlayDesk(QWidget* host, DeskServices services, QObject* parent)
    : QObject(parent ? parent : host), _host(host), _svc(std::move(services)) {
    positions_path = paths::positions_json_path();
    exe_path = QCoreApplication::applicationFilePath().toStdString();

    snap_timer = new QTimer(this);
    connect(snap_timer, &QTimer::timeout, this, [this] { _check_window_snapping(false); });

    _topmost_timer = new QTimer(this);
    _topmost_timer->setInterval(1000);
    connect(_topmost_timer, &QTimer::timeout, this, [this] { _reassert_topmost(); });
    _topmost_timer->start();

    monitor_power_source = []() -> std::optional<unsigned int> {
        auto p = platform::dpms_monitor_power();
        if (!p) return std::nullopt;
        return static_cast<unsigned int>(*p);
    };
}

OverlayDesk::~OverlayDesk() {
    // Windows without a Qt parent die with the desk.
    if (_tray_ref_card) delete _tray_ref_card.data();
    if (_welcome_card) delete _welcome_card.data();
}

QRect OverlayDesk::box_global() const {
    if (!border_frame || !_host) return {};
    const QRect g = border_frame->geometry();
    return QRect(_host->mapToGlobal(g.topLeft()), g.size());
}

QRect OverlayDesk::_screen_clamp_rect() const {
    const QRect frame = border_frame ? border_frame->geometry() : (_host ? QRect(QPoint(0, 0), _host->size()) : QRect());
    if (hooks.visible_box) {
        try {
            if (const std::optional<QRect> v = hooks.visible_box()) {
                const QRect r = v->intersected(frame);
                if (!r.isEmpty()) return r;
            }
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "visible box query");
        }
    }
    return frame;
}

namespace {

QPushButton* make_button(QWidget* host, const QString& text, const QString& style) {
    auto* b = new QPushButton(text, host);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(style);
    b->hide();
    return b;
}

void add_shadow(QLabel* label, int blur, int alpha, QPointF offset) {
    auto* fx = new QGraphicsDropShadowEffect(label);
    fx->setBlurRadius(blur);
    fx->setColor(QColor(0, 0, 0, alpha));
    fx->setOffset(offset);
    label->setGraphicsEffect(fx);
}

}  // namespace

void OverlayDesk::create_chrome(const QString& char_id) {
    QWidget* h = _host;
    if (!h) return;
    const ChromeStyles& st = chrome_styles();

    border_frame = new PremiumBorderFrame(h);
    border_frame->setGeometry(0, 0, win_width, win_height);
    _update_border_frame();
    border_frame->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    border_frame->hide();

    btn_tab_hero = make_button(h, QString::fromUtf8("✦ ") + char_id.toUpper(), st.tab_hero_active);
    btn_tab_extra = make_button(h, QString::fromUtf8("★ ORIGINS"), st.tab_extra_inactive);
    btn_tab_codex = make_button(h, QString::fromUtf8("✿ CODEX"), st.tab_codex_inactive);
    auto tab = [this](const QString& name) {
        return [this, name](bool) {
            if (hooks.switch_tab) hooks.switch_tab(name);
        };
    };
    connect(btn_tab_hero, &QPushButton::clicked, this, tab("hero"));
    connect(btn_tab_extra, &QPushButton::clicked, this, tab("extra"));
    connect(btn_tab_codex, &QPushButton::clicked, this, tab("codex"));

    stats_panel = new StatsPanelWidget(h);
    stats_panel->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    stats_panel->setFixedSize(200, 197);
    const QString clear = "background: transparent; border: none;";
    stats_name_label = new QLabel(stats_panel);
    stats_title_label = new QLabel(stats_panel);
    stats_body_label = new QLabel(stats_panel);
    for (QLabel* l : {stats_name_label.data(), stats_title_label.data(), stats_body_label.data()}) {
        l->setStyleSheet(clear);
        l->setAlignment(Qt::AlignCenter);
    }
    stats_body_label->setAlignment(Qt::AlignCenter | Qt::AlignTop);
    add_shadow(stats_name_label, 8, 200, {1, 2});
    add_shadow(stats_title_label, 4, 180, {0, 1});
    add_shadow(stats_body_label, 4, 160, {1, 1});
    stats_panel->hide();

    logo_label = new QLabel(h);
    logo_label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    logo_label->setStyleSheet(clear);
    QPixmap logo;
    try {
        logo = pak::load_pixmap("animations/interface/ostrebane_logo.png");
    } catch (const std::exception& e) {
        // Missing from the packs. The plain tree without the file gives a null pixmap, silently.
        log(std::string("[Logo] Failed to load ostrebane_logo.png: ") + e.what());
    }
    if (!logo.isNull()) {
        QPixmap scaled = logo.scaledToWidth(150, Qt::SmoothTransformation);
        logo_label->setPixmap(scaled);
        logo_label->resize(scaled.size());
    } else {
        logo_label->resize(150, 58);
    }
    logo_label->hide();

    btn_chars = make_button(h, QString::fromUtf8("⚔ COMPANIONS"), st.heroes_style_normal);
    btn_config = make_button(h, QString::fromUtf8("✦ CONFIG"), st.config_style_normal);
    btn_done = make_button(h, QString::fromUtf8("(F10)  LOCK UI"), st.lock_style_normal);
    btn_close = make_button(h, QString::fromUtf8("✖ EXIT APP"), st.close_style_normal);
    connect(btn_chars, &QPushButton::clicked, this, [this] { toggle_drawer(); });
    connect(btn_config, &QPushButton::clicked, this, [this] { open_config_window_placeholder(); });
    connect(btn_done, &QPushButton::clicked, this, [this] { hooks.toggle_mode ? hooks.toggle_mode() : toggle_mode(); });
    connect(btn_close, &QPushButton::clicked, this, [this] {
        if (hooks.force_close) hooks.force_close();
    });
    _update_border_frame();
    _reattach_config_window();
}

void OverlayDesk::_update_border_frame() {
    QWidget* h = _host;
    if (!border_frame || !h) return;
    const BoxLayout l = box_layout(win_width, win_height, logo_label ? logo_label->width() : 150);
    border_frame->setGeometry(l.box);
    if (yellow_glass) yellow_glass->setGeometry(l.box);
    if (orange_glass) orange_glass->setGeometry(l.box);
    if (btn_tab_hero && btn_tab_extra) {
        btn_tab_hero->setGeometry(l.tab_hero);
        btn_tab_extra->setGeometry(l.tab_extra);
        if (btn_tab_codex) btn_tab_codex->setGeometry(l.tab_codex);
    }
    if (stats_panel) stats_panel->move(l.stats_panel);
    if (logo_label) logo_label->move(l.logo);
    if (btn_config && btn_close) {
        if (btn_chars) btn_chars->setGeometry(l.btn_chars);
        btn_config->setGeometry(l.btn_config);
        if (btn_done) btn_done->setGeometry(l.btn_done);
        btn_close->setGeometry(l.btn_close);
        if (!_btn_done_rebuilt) {
            if (btn_done) btn_done->deleteLater();
            btn_done = new QPushButton(QString::fromUtf8("(F10)  LOCK UI"), h);
            btn_done->setCursor(Qt::PointingHandCursor);
            connect(btn_done, &QPushButton::clicked, this,
                    [this] { hooks.toggle_mode ? hooks.toggle_mode() : toggle_mode(); });
            btn_done->setStyleSheet(chrome_styles().lock_style_normal);
            _btn_done_rebuilt = true;
        }
        btn_done->setGeometry(l.btn_done);
        btn_close->setGeometry(l.btn_close);
        const bool on_hero = active_tab == "hero";
        if (!click_through_mode && on_hero) {
            btn_done->show();
            btn_done->raise();
        } else {
            btn_done->hide();
        }
    }
    if (!_swap_resizing) _reattach_drawer_window(false);

    auto fit_proxy = [this] {
        if (click_through_mode || !_input_proxy) return;
        _input_proxy->fit_over_box();
        _apply_input_proxy_mask();
    };
    fit_proxy();

    const QRect bf = border_frame->geometry();
    const QPoint host_pos = h->pos();
    const ScreenSet screens = _svc.screens();
    const QPoint centre(host_pos.x() + bf.x() + bf.width() / 2, host_pos.y() + bf.y() + bf.height() / 2);
    const QRect sr = screens.available_at_or_primary(centre);
    const Clamped c = clamp_box_on_screen(host_pos, _screen_clamp_rect(), sr);
    if (c.pos != host_pos) {
        h->move(c.pos);
        if (_init_complete) save_window_position();
    }
    fit_proxy();
}

bool OverlayDesk::_primary_button_physically_down() const {
    if (!_svc.primary_button_down) return true;
    const auto down = _svc.primary_button_down();
    return down.value_or(true);
}

}  // namespace osbn::overlay
