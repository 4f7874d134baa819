#include "overlay/overlay_ui.h"

#include "base/config_values.h"
#include "base/log.h"
#include "base/paths.h"
#include "assets/pak_loader.h"
#include "overlay/chrome_styles.h"
#include "overlay/input_proxy.h"
#include "overlay/overlay_desk.h"
#include "base/log_once.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cmath>

namespace osbn::overlay {

const char* const TAB_TRANSPARENT_CSS =
    "QPushButton,QPushButton:hover,QPushButton:pressed,QPushButton:focus,QPushButton:checked,QPushButton:!hover{"
    "background:transparent;background-color:transparent;border:none;outline:none;padding:0px;margin:0px;}";

namespace {

const json& empty_obj() {
    static const json e = json::object();
    return e;
}
QString text_of(const json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return {};
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number()) {
        const double d = v.get<double>();
        return d == std::floor(d) && std::fabs(d) < 1e15 ? QString::number(d, 'f', 1) : QString::number(d, 'g', 17);
    }
    return QString::fromStdString(v.dump());
}
std::optional<double> num(const json& v) { return cfg::number(v); }
std::optional<long long> to_int(const json& v) {
    int64_t n = 0;
    if (cfg::try_int(v, n)) return n;
    return std::nullopt;
}
}  // namespace

// ---- greyscale and the tab lock ----------------------------------------------------------

QPixmap _to_greyscale(const QPixmap& pixmap) {
    QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            const auto grey = static_cast<uint32_t>((r * 0.299 + g * 0.587) + b * 0.114);
            row[x] = (a << 24) | (grey << 16) | (grey << 8) | grey;
        }
    }
    return QPixmap::fromImage(img);
}

TabAnimLock::TabAnimLock(QPushButton* btn, const QString& css, const QPixmap& pix_color, const QPixmap& pix_grey,
                         const QString& tab_name, OverlayUI* overlay, QObject* parent)
    : QObject(parent), _btn(btn), _css(css), _pix_color(pix_color), _pix_grey(pix_grey), _tab_name(tab_name),
      _overlay(overlay) {}

void TabAnimLock::_sync_to_active() {
    if (_btn) _btn->update();
}

bool TabAnimLock::eventFilter(QObject* obj, QEvent* ev) {
    if (obj != _btn) return false;
    switch (ev->type()) {
        case QEvent::StyleChange:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (!_reasserting && _btn->styleSheet() != _css) {
                _reasserting = true;
                try {
                    _btn->setStyleSheet(_css);
                } catch (...) {
                    osbn::log_caught_once("[Overlay] ", "reasserting the tab button style");
                }
                _reasserting = false;
            }
            return false;
        case QEvent::Paint:
            _paint();
            return true;
        default:
            return false;
    }
}

void TabAnimLock::_paint() {
    if (!_btn || !_overlay) return;
    OverlayDesk& d = _overlay->desk();
    const bool active = d.active_tab == _tab_name;
    QPixmap color = _pix_color, grey = _pix_grey;
    if (_tab_name == "hero" && !_pix_beast.isNull()) {
        if (d._beast_id_set.empty() && d.drawer_window) {
            // An unreadable roster paints the plain hero icon rather than failing the paint.
            try {
                if (DrawerPart* drawer = d.drawer_part()) d._beast_id_set = drawer->beast_ids();
            } catch (...) {
                osbn::log_caught_once("[Overlay] ", "reading the beast roster for the tab icon");
            }
        }
        if (!d._beast_id_set.empty() && d._beast_id_set.count(_overlay->active_char_id().toStdString())) {
            color = _pix_beast;
            grey = _pix_beast_grey;
        }
    }
    const double factor = active ? ACTIVE_SCALE : NORMAL_SCALE;
    const QPixmap& icon = active ? color : grey;
    if (icon.isNull()) return;
    const int bw = _btn->width(), bh = _btn->height();
    const int w = std::max(1, static_cast<int>(bw * factor));
    const int h = std::max(1, static_cast<int>(bh * factor));
    const QPixmap scaled = icon.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int x = static_cast<int>(std::floor((bw - w) / 2.0));
    const int y = static_cast<int>(std::floor((bh - h) / 2.0));
    QPainter p(_btn);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(1.0);
    p.drawPixmap(x, y, scaled);
    p.end();
}

// ---- OverlayUI -----------------------------------------------------------------------------

OverlayUI::OverlayUI(OverlayDesk& desk, QObject* parent) : QObject(parent), _desk(desk) {
    clock = [this] { return _desk.services().clock ? _desk.services().clock() : 0.0; };
    _desk.hooks.toggle_mode = [this] { toggle_mode(); };
    _desk.hooks.switch_tab = [this](const QString& t) { switch_tab(t); };
    _desk.hooks.update_ui_text = [this] { _update_ui_text(); };
}

QString OverlayUI::active_char_id() const {
    return player_state ? QString::fromStdString(player_state().active_char_id) : QString();
}

void OverlayUI::toggle_mode() {
    OverlayDesk& d = _desk;
    // The monotonic clock: a wall clock set back would block toggling until it caught up.
    const double now = clock();
    if (now - d._last_toggle_time < 0.2) return;
    d._last_toggle_time = now;
    if (d._ctx_popup) {
        try {
            d._ctx_popup->close();
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "closing the context popup");
        }
        d._ctx_popup = nullptr;
    }
    d.click_through_mode = !d.click_through_mode;
    if (d.click_through_mode) {
        if (d.snap_timer && d.snap_timer->isActive()) d.snap_timer->stop();
        QPointer<OverlayDesk> desk(&d);
        QTimer::singleShot(300, &d, [desk] {
            if (!desk) return;
            if (desk->hooks.show_tray_quick_ref) desk->hooks.show_tray_quick_ref();
            else desk->_show_tray_quick_ref();
        });
        d.update_window_flags();
    } else {
        if (d._efficient_paused) {
            try {
                d._resume_render_for_efficient_mode();
            } catch (const std::exception& e) {
                log(std::string("[EfficientMode] F10 force-resume failed: ") + e.what());
            }
        }
        d._detach_from_wallpaper_layer();
        d.update_window_flags();
        d._force_topmost();
        if (QWidget* h = d.host()) {
            h->raise();
            h->activateWindow();
            h->setFocus();
        }
        if (d._input_proxy && d._input_proxy->isVisible()) {
            d._force_topmost_proxy();
            d._input_proxy->raise();
            d._input_proxy->activateWindow();
            d._input_proxy->setFocus();
        }
        QPointer<OverlayUI> self(this);
        QTimer::singleShot(250, this, [self] {
            if (self) self->_maybe_prompt_egg_decision();
        });
    }
    _update_ui_text();
}

void OverlayUI::_maybe_prompt_egg_decision() {
    try {
        OverlayDesk& d = _desk;
        ConfigWindowPart* config = d.config_part();
        if (d.click_through_mode || !config || !d.border_frame || !d.host()) return;
        const QRect r = d.border_frame->geometry();
        const QPoint tl = d.host()->mapToGlobal(r.topLeft());
        const QPoint anchor(tl.x() + r.width() / 2, tl.y() + r.height() / 2);
        config->maybe_show_egg_decision(anchor);  // whether it showed is not used
    } catch (const std::exception& e) {
        log(std::string("[EggDecision] F10 auto-prompt failed (non-fatal): ") + e.what());
    }
}

void OverlayUI::switch_tab(const QString& tab_name) {
    OverlayDesk& d = _desk;
    const QString name = tab_name == "guide" ? QStringLiteral("codex") : tab_name;
    d.active_tab = name;
    try {
        if (update_canvas_size) update_canvas_size();
        if (update_border_frame) update_border_frame();
        else d._update_border_frame();
    } catch (const std::exception& e) {
        log(std::string("[switch_tab] canvas resize failed: ") + e.what());
    }
    _update_ui_text();
    const ChromeStyles& st = chrome_styles();
    const bool hero_locked = _hero_tab_icon_set && d.btn_tab_hero;
    const bool extra_locked = _extra_tab_icon_set && d.btn_tab_extra;
    const bool codex_locked = _codex_tab_icon_set && d.btn_tab_codex;
    const QString* looks = nullptr;
    QString hero, extra, codex;
    if (name == "hero") hero = st.tab_hero_active, extra = st.tab_extra_inactive, codex = st.tab_codex_inactive, looks = &hero;
    else if (name == "extra") hero = st.tab_hero_inactive, extra = st.tab_extra_active, codex = st.tab_codex_inactive, looks = &hero;
    else if (name == "codex") hero = st.tab_hero_inactive, extra = st.tab_extra_inactive, codex = st.tab_codex_active, looks = &hero;
    if (looks) {
        if (!hero_locked && d.btn_tab_hero) d.btn_tab_hero->setStyleSheet(hero);
        if (!extra_locked && d.btn_tab_extra) d.btn_tab_extra->setStyleSheet(extra);
        if (!codex_locked && d.btn_tab_codex) d.btn_tab_codex->setStyleSheet(codex);
    }
    for (TabAnimLock* lock : {_hero_style_lock.data(), _extra_style_lock.data(), _codex_style_lock.data()})
        if (lock) lock->_sync_to_active();
}

TabAnimLock* OverlayUI::_install_tab_icon(QPushButton* btn, const QString& png_name, const QString& tab_name) {
    const std::string path = "animations/interface/" + png_name.toStdString();
    if (!pak::exists(path)) return nullptr;
    const QPixmap color = pak::load_pixmap(path);
    if (color.isNull()) return nullptr;
    const QPixmap grey = _to_greyscale(color);
    btn->setText(QString());
    btn->setFlat(true);
    btn->setAutoFillBackground(false);
    btn->setAttribute(Qt::WA_StyledBackground, false);
    btn->setAttribute(Qt::WA_OpaquePaintEvent, false);
    QPalette pal = btn->palette();
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window, QPalette::Base, QPalette::Light, QPalette::Midlight,
                                     QPalette::Dark, QPalette::Mid, QPalette::Shadow, QPalette::Highlight})
        pal.setColor(role, QColor(0, 0, 0, 0));
    btn->setPalette(pal);
    btn->setStyleSheet(TAB_TRANSPARENT_CSS);
    auto* lock = new TabAnimLock(btn, TAB_TRANSPARENT_CSS, color, grey, tab_name, this, btn);
    btn->installEventFilter(lock);
    btn->update();
    return lock;
}

void OverlayUI::_update_ui_text() {
    OverlayDesk& d = _desk;
    if (d.click_through_mode) {
        if (d._ctx_popup) {
            try {
                d._ctx_popup->close();
            } catch (...) {
                osbn::log_caught_once("[Overlay] ", "closing the context popup for click-through");
            }
            d._ctx_popup = nullptr;
        }
        for (QWidget* w : {static_cast<QWidget*>(d.stats_panel.data()), static_cast<QWidget*>(d.logo_label.data()),
                           static_cast<QWidget*>(d.btn_chars.data()), static_cast<QWidget*>(d.btn_config.data()),
                           static_cast<QWidget*>(d.btn_done.data()), static_cast<QWidget*>(d.btn_close.data()),
                           static_cast<QWidget*>(d.btn_tab_hero.data()), static_cast<QWidget*>(d.btn_tab_extra.data()),
                           static_cast<QWidget*>(d.btn_tab_codex.data()), d.yellow_glass.data(), d.orange_glass.data()})
            if (w) w->hide();
        if (d.drawer_window) d.drawer_window->hide();
        if (d.border_frame) {
            d.border_frame->hide();
            if (d.host()) d.host()->update();
        }
        return;
    }
    if (d.active_tab == "guide") d.active_tab = "codex";
    const QString tab = d.active_tab.isEmpty() ? QStringLiteral("hero") : d.active_tab;
    const bool hero = tab == "hero";
    if (d.border_frame) {
        d.border_frame->show();
        d.border_frame->_premium = hero;
        d.border_frame->update();
        for (QWidget* w : {static_cast<QWidget*>(d.stats_panel.data()), static_cast<QWidget*>(d.logo_label.data())}) {
            if (!w) continue;
            if (hero) {
                w->show();
                w->raise();
            } else {
                w->hide();
            }
        }
    }
    auto panel = [&](QWidget* w, const char* its_tab) {
        if (!w) return;
        LorePanelPart* lore = part_of<LorePanelPart>(w);
        if (tab == its_tab) {
            if (lore) lore->activate();
            w->show();
            w->raise();
        } else {
            if (lore) lore->deactivate();
            w->hide();
        }
    };
    panel(d.yellow_glass, "extra");
    panel(d.orange_glass, "codex");
    for (QWidget* w : {static_cast<QWidget*>(d.btn_chars.data()), static_cast<QWidget*>(d.btn_config.data()),
                       static_cast<QWidget*>(d.btn_done.data()), static_cast<QWidget*>(d.btn_close.data())})
        if (w) w->setVisible(hero && !d.click_through_mode);
    for (QPushButton* b : {d.btn_tab_hero.data(), d.btn_tab_extra.data(), d.btn_tab_codex.data()})
        if (b) b->show();

    struct Tab {
        QPushButton* btn;
        const char* png;
        const char* name;
        QPointer<TabAnimLock>* lock;
        bool* installed;
    };
    const Tab tabs[] = {{d.btn_tab_hero, "hero.png", "hero", &_hero_style_lock, &_hero_tab_icon_set},
                        {d.btn_tab_extra, "origins.png", "extra", &_extra_style_lock, &_extra_tab_icon_set},
                        {d.btn_tab_codex, "codex.png", "codex", &_codex_style_lock, &_codex_tab_icon_set}};
    for (const Tab& t : tabs) {
        if (!t.btn || *t.installed) continue;
        TabAnimLock* lock = _install_tab_icon(t.btn, t.png, t.name);
        if (!lock) continue;
        *t.lock = lock;
        *t.installed = true;
        if (std::string(t.name) == "hero") {
            const std::string beast = "animations/interface/beast.png";
            if (pak::exists(beast)) {
                const QPixmap pb = pak::load_pixmap(beast);
                if (!pb.isNull()) {
                    lock->_pix_beast = pb;
                    lock->_pix_beast_grey = _to_greyscale(pb);
                }
            }
            QPointer<QPushButton> hb = t.btn;
            QTimer::singleShot(1000, this, [hb] {
                if (hb) hb->update();
            });
        }
    }
    if (d.config_window && d.config_window->isVisible()) d.config_window->raise();
    for (QWidget* w : {static_cast<QWidget*>(d.btn_chars.data()), static_cast<QWidget*>(d.btn_config.data()),
                       static_cast<QWidget*>(d.btn_done.data()), static_cast<QWidget*>(d.btn_close.data()),
                       static_cast<QWidget*>(d.btn_tab_hero.data()), static_cast<QWidget*>(d.btn_tab_extra.data()),
                       static_cast<QWidget*>(d.btn_tab_codex.data())})
        if (w) w->raise();
    if (d._input_proxy) {
        try {
            d._apply_input_proxy_mask();
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "applying the input proxy mask");
        }
    }
}

// ---- stats panel -----------------------------------------------------------------------------

std::pair<QString, QString> OverlayUI::_bond_tier(long long bond) {
    if (bond < 10) return {"STRANGER", "rgba(160,160,160,220)"};
    if (bond < 30) return {"ACQUAINTANCE", "rgba(80,200,120,230)"};
    if (bond < 60) return {"COMPANION", "rgba(80,160,255,230)"};
    if (bond < 100) return {"SWORN", "rgba(180,80,255,230)"};
    if (bond < 200) return {"LEGEND", "rgba(255,140,30,240)"};
    return {"ETERNAL", "rgba(255,50,50,240)"};
}

QString OverlayUI::_power_color(long long power, bool is_beast) {
    if (is_beast) {
        if (power < 100) return "rgba( 80,200,120,240)";
        if (power < 150) return "rgba( 80,170,255,245)";
        if (power < 200) return "rgba(180, 90,255,245)";
        return "rgba(255,155, 55,250)";
    }
    if (power < 200) return "rgba(200,200,200,225)";
    if (power < 240) return "rgba( 80,200,120,240)";
    if (power < 260) return "rgba( 80,170,255,245)";
    if (power < 300) return "rgba(180, 90,255,245)";
    return "rgba(255,155, 55,250)";
}

QString OverlayUI::_get_form_label(const QString& form_id) {
    if (form_id.isEmpty()) return QString::fromUtf8("\u2014");
    if (form_id == "egg") return "Egg";
    const std::string cid = active_char_id().toStdString();
    if (!cid.empty() && !_form_label_cache.count(cid)) {
        std::map<std::string, QString> labels;
        try {
            const std::string path = paths::int_anims_dir() + "/" + cid + "/core_" + cid + "_egg.json";
            if (pak::exists(path) || QFileInfo::exists(QString::fromStdString(path))) {
                const json def = pak::load_json(path);
                if (def.is_object() && def.contains("egg_phases") && def["egg_phases"].is_array()) {
                    for (const json& ph : def["egg_phases"]) {
                        if (!ph.is_object()) continue;
                        const QString to = ph.contains("form_on_hatch") ? text_of(ph["form_on_hatch"]) : QString();
                        const QString label = ph.contains("label") ? text_of(ph["label"]) : QString();
                        if (!to.isEmpty() && !label.isEmpty()) labels[to.toStdString()] = label;
                    }
                }
            }
        } catch (const std::exception& e) {
            log(std::string("[StatsPanel] Form label lookup failed: ") + e.what());
        }
        _form_label_cache[cid] = labels;
    }
    if (auto c = _form_label_cache.find(cid); c != _form_label_cache.end()) {
        if (auto it = c->second.find(form_id.toStdString()); it != c->second.end()) return it->second;
    }
    return form_id.toUpper().replace('_', ' ');
}

namespace {
QString value_style(const QString& color) {
    return "color: " + color + "; font-family: 'Trajan Pro', 'Cinzel', 'Palatino Linotype', serif; font-size: 11px; "
           "font-weight: 900; letter-spacing: 1px;";
}
const QString MUTED = "rgba(180,170,140,180)";
}  // namespace

void OverlayUI::_update_hero_stats() {
    OverlayDesk& d = _desk;
    if (!d.stats_panel || !d.stats_panel->isVisible()) return;
    const StatsPlayerState ps = player_state ? player_state() : StatsPlayerState{};
    const json& cfg = hunter_cfg ? hunter_cfg() : empty_obj();
    const json& canvas = cfg::sub(cfg, "canvas");
    auto ctext = [&](const char* k) { return canvas.contains(k) ? text_of(canvas[k]).trimmed() : QString(); };

    const QString cid = QString::fromStdString(ps.active_char_id);
    const long long level = ps.level.value_or(1), bond = ps.bond.value_or(1);
    const QString form = QString::fromStdString(ps.form.value_or(""));
    const double temp = ps.temperature.value_or(0.0);
    const bool heating = ps.heating.value_or(false);
    const long long egg_phase = ps.egg_phase.value_or(0);
    const long long resource = ps.resource.value_or(0);
    const QString display_name = ctext("display_name"), title = ctext("title"), aspect = ctext("aspect"),
                  klass = ctext("class"), height = ctext("height");
    long long power_base = 0;
    if (canvas.contains("power_base")) power_base = to_int(canvas["power_base"]).value_or(0);
    const long long power = power_base > 0 ? power_base + level : 0;
    const QString name = (display_name.isEmpty() ? cid : display_name).toUpper().replace('_', ' ');
    const auto [tier, tier_color] = _bond_tier(bond);
    const bool is_beast = !form.isEmpty();
    const QString panel_type = is_beast ? "beast" : "hero";
    const bool egg = form == "egg";

    long long weight = 0;
    [&] {
        if (!canvas.contains("weight_lbs") || !canvas["weight_lbs"].is_array() || canvas["weight_lbs"].size() != 2) return;
        const auto lo = num(canvas["weight_lbs"][0]), hi = num(canvas["weight_lbs"][1]);
        json range = canvas.contains("weight_size_px") ? canvas["weight_size_px"] : json();
        if (!range.is_array() || range.empty()) range = json::array({700, 900});
        if (range.size() < 2) return;
        const auto wmin = num(range[0]), wmax = num(range[1]);
        if (!lo || !hi || !wmin || !wmax) return;
        std::optional<double> body = *wmax;
        const json& disp = cfg::sub(cfg, "display");
        if (disp.contains("width")) {
            const json& w = disp["width"];
            body = w.is_object() ? (w.contains("default") ? num(w["default"]) : std::optional<double>(*wmax)) : num(w);
        }
        if (!body) return;
        double t = 0.0;
        if (*wmax > *wmin) t = std::clamp((*body - *wmin) / (*wmax - *wmin), 0.0, 1.0);
        weight = static_cast<long long>(cfg::round_half_even(*lo + t * (*hi - *lo)));
    }();

    d.stats_panel->set_panel_type(panel_type);
    // Every value the panel shows, and its size, decide whether it must be rebuilt.
    const QString key = QStringList{cid, QString::number(level), QString::number(bond), form, QString::number(temp, 'g', 17),
                                    heating ? "1" : "0", QString::number(egg_phase), title, aspect, klass, display_name,
                                    QString::number(power), panel_type, QString::number(resource), QString::number(weight),
                                    height, QString::number(d.stats_panel->width()), QString::number(d.stats_panel->height())}
                            .join(QChar(0x1f));
    if (_stats_cache_key && *_stats_cache_key == key) return;

    static const std::map<QString, QString> form_colors = {{"awakening", "rgb(195, 125, 240)"}, {"ascended", "rgb(255, 155, 55)"}};
    static const std::map<QString, QString> aspect_colors = {
        {"life", "rgb( 27, 191, 114)"}, {"fire", "rgb(255, 110,  55)"}, {"death", "rgb(160, 130, 200)"},
        {"earth", "rgb(150, 195,  95)"}, {"wind", "rgb(170, 225, 220)"}, {"water", "rgb( 95, 175, 235)"},
        {"light", "rgb(250, 230, 140)"}, {"dark", "rgb(150, 130, 175)"}};
    static const std::map<QString, QString> class_colors = {
        {"death knight", "rgb(210,  55,  70)"}, {"black knight", "rgb(115,  90, 135)"}, {"mage", "rgb(133, 201, 237)"},
        {"warrior", "rgb(170, 108,  84)"}, {"priest", "rgb(250, 240, 215)"}, {"rogue", "rgb(230, 200,  90)"},
        {"warlock", "rgb(170,  90, 205)"}, {"hunter", "rgb( 47, 111,  94)"}, {"paladin", "rgb(217, 164,  65)"},
        {"warden", "rgb(225,  55,  65)"}, {"knight", "rgb(146, 155, 173)"}};
    auto lookup = [](const std::map<QString, QString>& m, const QString& k, const char* def) {
        auto it = m.find(k);
        return it == m.end() ? QString(def) : it->second;
    };

    const QString form_label = _get_form_label(form);
    const QString form_color = lookup(form_colors, form_label.trimmed().toLower(), "rgb(245, 232, 200)");
    const QString aspect_color = lookup(aspect_colors, aspect.toLower(), "rgb(220, 210, 180)");

    StatsRow progression;
    if (egg) {
        QString phase_label = QString::fromUtf8("\u2014");
        if (egg_phase != 0) {
            const json phases = cfg.is_object() && cfg.contains("egg_phases") && cfg["egg_phases"].is_array() ? cfg["egg_phases"] : json::array();
            for (const json& ph : phases) {
                if (!ph.is_object()) continue;
                const auto n = ph.contains("phase") ? to_int(ph["phase"]) : std::optional<long long>(0);
                if (!n) continue;
                if (*n == egg_phase) {
                    phase_label = ph.contains("label") ? text_of(ph["label"]) : QString::number(egg_phase);
                    break;
                }
            }
            if (phase_label == QString::fromUtf8("\u2014")) phase_label = QString::number(egg_phase);
        }
        progression = {"PHASE", phase_label, value_style("rgba(255,200,60,240)")};
    } else {
        progression = {"LEVEL", QString::number(level), value_style("rgba(255,215,100,240)")};
    }

    d.stats_name_label->setText("<div style=\"color: rgb(255, 220, 130); font-family: 'Trajan Pro', 'Cinzel', 'Cormorant Garamond', "
                                "'Palatino Linotype', 'Book Antiqua', serif; font-size: 15px; font-weight: 900; letter-spacing: 7px;\">" +
                                name + "</div>");
    if (!title.isEmpty()) {
        d.stats_title_label->setText("<div style=\"color: rgba(225, 200, 145, 215); font-family: 'Cormorant Garamond', "
                                     "'Palatino Linotype', 'Book Antiqua', serif; font-size: 10px; font-weight: 500; "
                                     "font-style: italic; letter-spacing: 1px;\">&lt; " + title + " &gt;</div>");
        d.stats_title_label->show();
    } else {
        d.stats_title_label->hide();
    }

    std::vector<StatsRow> rows;
    const QString suffix = "<span style=\"color: " + MUTED + "; font-size: 9px; font-weight: 500; letter-spacing: %1px;\">%2</span>";
    if (!aspect.isEmpty()) rows.push_back({"ASPECT", aspect, value_style(aspect_color)});
    if (!form.isEmpty()) rows.push_back({"FORM", form_label, value_style(form_color)});
    if (!klass.isEmpty() && form.isEmpty()) {
        QString color = lookup(class_colors, klass.toLower(), "rgb(220, 210, 180)");
        if (klass.toLower() == "paladin" && title.toLower() == "the black knight") color = "rgb(190, 110, 145)";
        rows.push_back({"CLASS", "<b>" + klass + "</b>", value_style(color).replace("font-size: 11px", "font-size: 13px")});
    }
    if (!height.isEmpty()) rows.push_back({"HEIGHT", height, value_style("rgb(206, 196, 172)")});
    if (weight > 0) rows.push_back({"WEIGHT", QString::number(weight) + suffix.arg(1).arg(" lbs"), value_style("rgb(206, 196, 172)")});
    rows.push_back(progression);
    if (egg) {
        const QString t = temp == std::floor(temp) ? QString::number(static_cast<long long>(temp)) : QString::number(temp);
        rows.push_back({"TEMP", t + suffix.arg(0).arg(QString::fromUtf8("\u00b0")),
                        value_style(temp < 11 ? "rgb(195, 125, 240)" : "rgb(255, 155,  55)")});
        rows.push_back({"HEATING", heating ? "ON" : "PAUSED", value_style(heating ? "rgb(255, 160,  60)" : "rgb(160, 160, 160)")});
    }
    if (power > 0) rows.push_back({"POWER", QString::number(power), value_style(_power_color(power, is_beast))});
    rows.push_back({"BOND",
                    "<span style=\"font-size: " + QString::number(tier.size() <= 9 ? 11 : 9) + "px;\">" + tier + "</span> " +
                        "<span style=\"color: " + MUTED + "; font-size: 9px; font-weight: 500; letter-spacing: 0px;\">(" +
                        QString::number(bond) + ")</span>",
                    value_style(tier_color)});
    if (cid.toLower() == "korvel") rows.push_back({"RESOURCE", QString::number(resource), value_style("rgb(120, 225, 130)")});

    QFont label_font;
    label_font.setFamilies({"Trajan Pro", "Cinzel", "Optima", "Segoe UI"});
    label_font.setBold(true);
    label_font.setPixelSize(9);
    const QFontMetrics fm(label_font);
    int ink = rows.empty() ? 44 : 0;
    for (const StatsRow& r : rows) ink = std::max(ink, fm.horizontalAdvance(r.label) + 2 * static_cast<int>(r.label.size()));
    const int label_w = ink + 6;
    const int table_w = d.stats_panel->width() - 20;
    const int value_w = std::max(96, table_w - label_w);
    const QString label_style = "color: rgb(195, 165, 95); font-family: 'Trajan Pro', 'Cinzel', 'Optima', 'Segoe UI', sans-serif; "
                                "font-size: 9px; font-weight: 700; letter-spacing: 2px;";
    QString html = QString("<table width=\"%1\" cellpadding=\"1\" cellspacing=\"0\" border=\"0\" style=\"margin: 0 auto;\">").arg(table_w);
    for (const StatsRow& r : rows) {
        html += QString("<tr><td align=\"left\" width=\"%1\" style=\"%2\">%3</td><td align=\"left\" width=\"%4\" style=\"%5\">%6</td></tr>")
                    .arg(label_w).arg(label_style, r.label).arg(value_w).arg(r.style, r.value);
    }
    html += "</table>";
    d.stats_body_label->setText(html);

    for (QLabel* l : {d.stats_title_label.data(), d.stats_body_label.data()}) {
        if (l && !l->graphicsEffect()) {
            auto* fx = new QGraphicsDropShadowEffect(l);
            fx->setBlurRadius(3);
            fx->setOffset(1.0, 1.0);
            fx->setColor(QColor(0, 0, 0, 215));
            l->setGraphicsEffect(fx);
        }
    }

    const int pw = d.stats_panel->width(), ph = d.stats_panel->height();
    const int band = static_cast<int>(ph * 0.26);
    d.stats_name_label->adjustSize();
    const int nw = d.stats_name_label->width(), nh = d.stats_name_label->height();
    int header_bottom;
    if (!title.isEmpty()) {
        d.stats_title_label->adjustSize();
        const int tw = d.stats_title_label->width(), th = d.stats_title_label->height();
        const int top = (band - (nh + 1 + th)) / 2;
        d.stats_name_label->move((pw - nw) / 2, top);
        d.stats_title_label->move((pw - tw) / 2, top + nh + 1);
        header_bottom = top + nh + 1 + th;
    } else {
        const int top = (band - nh) / 2;
        d.stats_name_label->move((pw - nw) / 2, top);
        header_bottom = top + nh;
    }
    d.stats_body_label->adjustSize();
    int bw = d.stats_body_label->width();
    static const QRegularExpression size_re("font-size:\\s*(\\d+)px");
    for (int pass = 0; bw > 100000 && pass < 5; ++pass) {
        QString text = d.stats_body_label->text();
        QString out;
        qsizetype last = 0;
        for (auto it = size_re.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out += text.mid(last, m.capturedStart() - last) + "font-size: " + QString::number(std::max(7, m.captured(1).toInt() - 1)) + "px";
            last = m.capturedEnd();
        }
        out += text.mid(last);
        d.stats_body_label->setText(out);
        d.stats_body_label->adjustSize();
        bw = d.stats_body_label->width();
    }
    d.stats_body_label->move((pw - bw) / 2, header_bottom + 2);
    _stats_cache_key = key;  // only a finished build is remembered
}

// ---- tray -------------------------------------------------------------------------------------

void OverlayUI::_setup_tray() {
    const QString ico = QString::fromStdString(paths::exe_dir()) + "/animations/interface/ostrebane.ico";
    QIcon icon;
    if (QFileInfo::exists(ico)) icon = QIcon(ico);
    if (icon.isNull() || icon.availableSizes().isEmpty()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    _tray = new QSystemTrayIcon(_desk.host() ? static_cast<QObject*>(_desk.host()) : this);
    _tray->setIcon(icon);
    _tray->setToolTip("OSTREBANE");
    _tray_menu = new QMenu();
    _tray_menu->setStyleSheet(
        "QMenu { background: rgba(11, 14, 28, 245); border: 1px solid rgba(126, 159, 232, 80); border-radius: 6px; "
        "padding: 4px; color: rgba(220, 230, 240, 220); font-family: 'Segoe UI', sans-serif; font-size: 12px; }"
        "QMenu::item { padding: 6px 20px 6px 12px; border-radius: 4px; }"
        "QMenu::item:selected { background: rgba(126, 159, 232, 25); color: rgba(126, 159, 232, 255); }"
        "QMenu::separator { height: 1px; background: rgba(126, 159, 232, 30); margin: 3px 8px; }");
    QObject* owner = _desk.host() ? static_cast<QObject*>(_desk.host()) : this;
    auto* show_hide = new QAction(QString::fromUtf8("\u27E1  Show / Hide Character"), owner);
    connect(show_hide, &QAction::triggered, this, [this] { toggle_mode(); });
    auto* settings = new QAction(QString::fromUtf8("\u2726  Settings"), owner);
    connect(settings, &QAction::triggered, this, [this] { _desk.open_config_window_placeholder(); });
    auto* startup = new QAction(QString(), owner);
    _desk._update_startup_action(startup);
    connect(startup, &QAction::triggered, this, [this, startup] { _desk._toggle_startup(startup); });
    auto* quit = new QAction(QString::fromUtf8("\u2716  Exit App"), owner);
    connect(quit, &QAction::triggered, this, [this] {
        if (force_close) force_close();
        else if (_desk.hooks.force_close) _desk.hooks.force_close();
    });
    _tray_menu->addAction(show_hide);
    _tray_menu->addSeparator();
    _tray_menu->addAction(settings);
    _tray_menu->addSeparator();
    _tray_menu->addAction(startup);
    _tray_menu->addSeparator();
    _tray_menu->addAction(quit);
    _tray->setContextMenu(_tray_menu);
    connect(_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) { _on_tray_activated(r); });
    // The menu has no parent widget; it goes with the icon.
    connect(_tray, &QObject::destroyed, _tray_menu, &QObject::deleteLater);
    _tray->show();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        log("[Tray] System tray icon active");
    } else {
        log("[Tray] No system tray on this desktop — the tray icon is not shown");
    }
}

void OverlayUI::_on_tray_activated(int reason) {
    if (reason != QSystemTrayIcon::Trigger) return;
    const double now = clock();  // monotonic, like the mode switch's own debounce
    if (now - _last_tray_click < 0.5) return;
    _last_tray_click = now;
    toggle_mode();
}

}  // namespace osbn::overlay
