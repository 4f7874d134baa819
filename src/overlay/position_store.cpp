// Where the overlay window was left: json/positions.json in the user-data folder.
#include "app/json_io.h"
#include "app/log.h"
#include "overlay/overlay_desk.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <stdexcept>

namespace osbn::overlay {

QPoint OverlayDesk::_default_window_pos() const {
    try {
        const ScreenSet screens = _svc.screens();
        if (screens.available.empty()) return {0, 0};
        return default_window_pos(screens.primary_available(), win_width, win_height + 32);
    } catch (...) {
        return {0, 0};
    }
}

void OverlayDesk::load_window_position() {
    QWidget* h = _host;
    if (!h) return;
    auto place_default = [&] {
        const QPoint p = _default_window_pos();
        h->setGeometry(p.x(), p.y(), win_width, win_height + 32);
    };
    try {
        if (QFileInfo::exists(QString::fromStdString(positions_path))) {
            const json data = read_json_file(positions_path);
            if (data.is_object() && data.contains("main_window")) {
                const json& mw = data.at("main_window");
                const int x = mw.contains("x") ? mw.at("x").get<int>() : 0;
                const int y = mw.contains("y") ? mw.at("y").get<int>() : 0;
                // A position on any monitor is kept, not only one on the primary screen.
                if (!saved_position_usable(QPoint(x, y), _svc.screens(), win_width, win_height)) {
                    log("[Overlay] Saved position is off screen — centering.");
                    place_default();
                } else {
                    h->setGeometry(x, y, win_width, win_height + 32);
                }
                return;
            }
        }
    } catch (const std::exception& e) {
        log(std::string("[Overlay] Failed to load window position: ") + e.what());
    }
    place_default();
}

void OverlayDesk::save_window_position() {
    QWidget* h = _host;
    if (!h) return;
    try {
        QDir().mkpath(QFileInfo(QString::fromStdString(positions_path)).absolutePath());
        json data = json::object();
        if (QFileInfo::exists(QString::fromStdString(positions_path))) {
            try {
                data = read_json_file(positions_path);
            } catch (const json::parse_error&) {
                data = json::object();
            }
        }
        if (!data.is_object()) throw std::runtime_error("the file does not hold an object");
        QPoint p = h->pos();
        try {
            p = position_to_save(p, h->size(), _svc.screens());
        } catch (...) {
        }
        json mw = json::object();
        mw["x"] = p.x();
        mw["y"] = p.y();
        data["main_window"] = mw;
        std::string error;
        // Written through a temporary file, so a crash never leaves half a file.
        if (!write_json_atomic(positions_path, data, 4, true, &error)) throw std::runtime_error(error);
    } catch (const std::exception& e) {
        log(std::string("[Overlay] Failed to save window position: ") + e.what());
    }
}

}  // namespace osbn::overlay
