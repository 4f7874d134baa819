// Where the overlay window was left: json/positions.json in the user-data folder.
#include "base/json_io.h"
#include "base/log.h"
#include "overlay/overlay_desk.h"
#include "base/log_once.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>

namespace osbn::overlay {

namespace {

// A saved coordinate: a number within the range of a screen coordinate (an int). Anything else,
// 3e9 or 1e300 among them, is refused rather than wrapped or converted without meaning.
int coordinate(const json& v, const char* name) {
    if (v.is_number_integer()) {
        const bool in_range = v.is_number_unsigned()
                                  ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                  : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                        v.get<int64_t>() <= std::numeric_limits<int>::max();
        if (in_range) return static_cast<int>(v.get<int64_t>());
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
            d < static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
            return static_cast<int>(d);
    } else {
        return v.get<int>();  // not a number: the library's type error says so
    }
    throw std::out_of_range(std::string("saved ") + name + " " + v.dump() + " is out of range");
}

}  // namespace

QPoint OverlayDesk::_default_window_pos() const {
    try {
        const ScreenSet screens = _svc.screens();
        if (screens.available.empty()) return {0, 0};
        return default_window_pos(screens.primary_available(), win_width, win_height + 32);
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "default window position");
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
                const int x = mw.contains("x") ? coordinate(mw.at("x"), "x") : 0;
                const int y = mw.contains("y") ? coordinate(mw.at("y"), "y") : 0;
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
                // The file is replaced by one holding only the window's position: whatever it
                // held is kept beside it first, and not replaced when that is impossible.
                const KeptAside aside = keep_aside(positions_path, ".corrupt");
                if (!aside.ok) throw std::runtime_error("could not keep the unreadable file aside: " + aside.error);
                if (aside.fresh) log("[Overlay] Kept the unreadable window positions as " + aside.file_name);
                data = json::object();
            }
        }
        if (!data.is_object()) throw std::runtime_error("the file does not hold an object");
        QPoint p = h->pos();
        try {
            p = position_to_save(p, h->size(), _svc.screens());
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "fitting the window position to the screens");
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
