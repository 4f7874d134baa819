// The host's window side, handed to the desk (window modes, z-order, placement, docking, the
// input proxy, power events): the host forwards its Qt events and fills the desk's hooks.
#include <QEvent>
#include <QMouseEvent>

#include <cmath>

#include "base/config_values.h"
#include "base/log.h"
#include "overlay/canvas.h"
#include "overlay/overlay_desk.h"
#include "overlay/overlay_host.h"
#include "overlay/overlay_ui.h"

namespace osbn::overlay {

void OverlayHost::update_window_flags() {
    desk->_boot_fadein_done = _boot_fadein_done;
    // The settings load keeps the character's wallpaper setting; until a load has set it the
    // desk's own flag stands.
    if (!live_state.wallpaper_mode.is_null()) desk->wallpaper_mode = osbn::cfg::truthy(live_state.wallpaper_mode);
    desk->update_window_flags();
}

void OverlayHost::_refresh_efficient_mode() {
    desk->efficient_mode = live_state.efficient_mode.value_or(true);
    desk->_refresh_efficient_mode();
}

bool OverlayHost::click_through_mode() const { return desk->click_through_mode; }
bool OverlayHost::display_is_off() const { return desk->_display_is_off; }

void OverlayHost::toggle_mode() {
    desk->_boot_fadein_done = _boot_fadein_done;
    ui->toggle_mode();
}

void OverlayHost::switch_tab(const std::string& name) { ui->switch_tab(QString::fromStdString(name)); }

void OverlayHost::_update_border_frame() {
    desk->win_width = WIN_WIDTH();
    desk->win_height = WIN_HEIGHT();
    desk->_swap_resizing = _swap_resizing;
    desk->_update_border_frame();
}

std::optional<QRect> OverlayHost::_visible_box() const {
    // Canvas y runs down from the canvas's top, which lies below the strip above it.
    auto in_window = [](double fx, double fy, double w, double h) -> std::optional<QRect> {
        if (!(w > 0) || !(h > 0) || !std::isfinite(fx) || !std::isfinite(fy)) return std::nullopt;
        return QRect(static_cast<int>(std::floor(fx)), WINDOW_EXTRA_H + static_cast<int>(std::floor(fy)),
                     static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    };
    // The body's box as the last frame drew it.
    bool published = anim_state != nullptr;
    for (const char* key : {"body_fx", "body_fy", "body_draw_w", "body_draw_h"})
        published = published && anim_state->has(key);
    if (published)
        return in_window(anim_state->number("body_fx"), anim_state->number("body_fy"), anim_state->number("body_draw_w"),
                         anim_state->number("body_draw_h"));
    // Before that (or without a breathing body): the character's display box, bottom centre.
    const JsonPtr& cfg = scaled_cfg ? scaled_cfg : hunter_cfg;
    const json* d = cfg ? cfg::get(*cfg, "display") : nullptr;
    if (!d || !d->is_object()) return std::nullopt;
    const double w = cfg::number_at(*d, "width", 500), h = cfg::number_at(*d, "height", 1400);
    return in_window((WIN_WIDTH() - w) / 2 + cfg::number_at(*d, "offset_x", 0), WIN_HEIGHT() - h + cfg::number_at(*d, "offset_y", 0),
                     w, h);
}

void OverlayHost::_update_hero_stats() { ui->_update_hero_stats(); }

void OverlayHost::_setup_tray() { ui->_setup_tray(); }

StatsPlayerState OverlayHost::_stats_player_state() const {
    StatsPlayerState s;
    s.active_char_id = active_char_id;
    s.level = player_level;
    s.bond = static_cast<long long>(player_bond);
    if (player_form.is_string()) s.form = player_form.get<std::string>();
    s.temperature = player_temperature;
    s.heating = player_heating;
    if (player_egg_phase.is_number()) s.egg_phase = player_egg_phase.get<long long>();
    s.resource = player_resource;
    return s;
}

void OverlayHost::_reattach_config_window(bool animate) { desk->_reattach_config_window(animate); }
void OverlayHost::_reattach_drawer_window(bool animate) { desk->_reattach_drawer_window(animate); }
void OverlayHost::_prewarm_config_window() { desk->_prewarm_config_window(); }

ConfigWindowPart* OverlayHost::config_win() const { return desk->config_part(); }

bool OverlayHost::config_window_shown() { return desk->config_window && desk->config_window->isVisible(); }

void OverlayHost::_build_scroll_content(const std::string& tab_filter) {
    if (ConfigWindowPart* cw = config_win()) cw->build_scroll_content(tab_filter);
}

void OverlayHost::changeEvent(QEvent* event) {
    QOpenGLWidget::changeEvent(event);
    if (desk) desk->on_change_event(event);
}

void OverlayHost::mousePressEvent(QMouseEvent* event) { desk->host_mouse_press(event); }
void OverlayHost::mouseMoveEvent(QMouseEvent* event) { desk->host_mouse_move(event); }
void OverlayHost::mouseReleaseEvent(QMouseEvent* event) { desk->host_mouse_release(event); }

}  // namespace osbn::overlay
