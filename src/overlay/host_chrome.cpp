// The move-mode chrome built at construction. The desk makes the frame, tabs, stats panel, logo
// and action buttons; the host adds the ORIGINS and CODEX panels, the drawer and the stats timer.
// Everything starts hidden.
#include <QTimer>

#include "base/log.h"
#include "base/paths.h"
#include "overlay/canvas.h"
#include "overlay/overlay_desk.h"
#include "overlay/overlay_host.h"
#include "base/log_once.h"

namespace osbn::overlay {

void OverlayHost::_build_chrome() {
    desk->win_width = WIN_WIDTH();
    desk->win_height = WIN_HEIGHT();
    desk->create_chrome(QString::fromStdString(active_char_id));

    const std::string char_dir = paths::int_char_dir();
    if (host_parts().make_origins_panel) {
        yellow_glass = host_parts().make_origins_panel(window_host());
        if (yellow_glass) {
            yellow_glass->widget()->hide();
            yellow_glass->load_char(active_char_id, char_dir, player_level);
            desk->yellow_glass = yellow_glass->widget();
        }
    }
    if (host_parts().make_codex_panel) {
        orange_glass = host_parts().make_codex_panel(window_host());
        if (orange_glass) {
            orange_glass->widget()->hide();
            orange_glass->set_codex_form(player_form.is_string() ? player_form : json());
            orange_glass->load_char(active_char_id, char_dir, player_level);
            desk->orange_glass = orange_glass->widget();
        }
    }
    desk->active_tab = "hero";

    desk->drawer_window = nullptr;
    try {
        if (!host_parts().make_drawer) throw std::runtime_error("no character drawer in this program");
        DrawerPart* drawer = host_parts().make_drawer(window_host());
        QWidget* d = drawer ? drawer->widget() : nullptr;
        if (!d) throw std::runtime_error("character drawer could not be built");
        desk->drawer_window = d;
        d->installEventFilter(desk);
        d->hide();
        try {
            desk->_beast_id_set = drawer->beast_ids();
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "reading the beast roster");
            desk->_beast_id_set.clear();
        }
        if (QWidget* tab = desk->btn_tab_hero) QTimer::singleShot(0, tab, [tab] { tab->update(); });
    } catch (const std::exception& e) {
        osbn::log("[Overlay] Eager drawer build skipped: " + std::string(e.what()));
        if (desk->drawer_window) desk->drawer_window->deleteLater();
        desk->drawer_window = nullptr;
        desk->_beast_id_set.clear();
    }

    stats_timer = new QTimer(this);
    connect(stats_timer, &QTimer::timeout, this, &OverlayHost::_update_hero_stats);
    stats_timer->start(500);
    _update_border_frame();
    _reattach_config_window(false);
}

}  // namespace osbn::overlay
