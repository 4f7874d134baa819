#include "overlay/desk_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace osbn::overlay {

int ScreenSet::screen_at(QPoint p) const {
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i].contains(p)) return int(i);
    }
    return -1;
}

QRect ScreenSet::primary_available() const {
    if (primary >= 0 && size_t(primary) < available.size()) return available[size_t(primary)];
    return {};
}

QRect ScreenSet::available_at_or_primary(QPoint p) const {
    const int i = screen_at(p);
    return i >= 0 ? available[size_t(i)] : primary_available();
}

ScreenSet qt_screens() {
    ScreenSet s;
    const auto screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    for (int i = 0; i < screens.size(); ++i) {
        s.full.push_back(screens[i]->geometry());
        s.available.push_back(screens[i]->availableGeometry());
        if (screens[i] == primary) s.primary = i;
    }
    return s;
}

Clamped clamp_box_on_screen(QPoint pos, const QRect& f, const QRect& s) {
    Clamped out{pos};
    const int min_x = static_cast<int>(f.width() * 0.2);
    const int min_y = static_cast<int>(f.height() * 0.2);
    const int gx = pos.x() + f.x();
    const int gy = pos.y() + f.y();
    if (gx + f.width() - min_x < s.left()) {
        out.pos.setX(s.left() - f.x() - f.width() + min_x);
        out.x_corrected = true;
    }
    if (gx + min_x > s.right()) {
        out.pos.setX(s.right() - f.x() - min_x);
        out.x_corrected = true;
    }
    if (gy + f.height() - min_y < s.top()) {
        out.pos.setY(s.top() - f.y() - f.height() + min_y);
        out.y_corrected = true;
    }
    if (gy + min_y > s.bottom()) {
        out.pos.setY(s.bottom() - f.y() - min_y);
        out.y_corrected = true;
    }
    return out;
}

namespace {
int floor_div(int a, int b) { return int(std::floor(double(a) / b)); }
}  // namespace

QPoint default_window_pos(const QRect& a, int win_w, int win_h) {
    return {a.left() + std::max(0, floor_div(a.width() - win_w, 2)), a.top() + std::max(0, floor_div(a.height() - win_h, 2))};
}

bool saved_position_usable(QPoint p, const ScreenSet& screens, int win_w, int win_h) {
    for (const QRect& a : screens.available) {
        if (p.x() < a.left() - win_w || p.x() > a.right() || p.y() < a.top() - win_h || p.y() > a.bottom()) continue;
        return true;
    }
    return false;
}

QPoint position_to_save(QPoint pos, QSize window, const ScreenSet& screens) {
    const int w2 = floor_div(window.width(), 2);
    const int h2 = floor_div(window.height(), 2);
    if (screens.screen_at(QPoint(pos.x() + w2, pos.y() + h2)) >= 0) return pos;
    const QRect s = screens.primary_available();
    const int px = std::min(std::max(pos.x(), s.left() - w2 + 100), s.right() - w2 - 100);
    const int py = std::min(std::max(pos.y(), s.top() - h2 + 100), s.bottom() - h2 - 100);
    return {px, py};
}

ConfigDock config_dock(const QRect& box, const QRect& sr, QSize window, bool on_right) {
    const int w = window.width() > 0 ? window.width() : 460;
    const int h = window.height() > 0 ? window.height() : 620;
    const int br = box.x() + box.width();
    const int right_x = br + 10;
    const int left_x = box.x() - w - 10;
    if (on_right && right_x + w > sr.right()) {
        on_right = false;
    } else if (!on_right && left_x < sr.left()) {
        on_right = true;
    }
    const int x = on_right ? right_x : std::max(sr.left(), left_x);
    const int y = std::max(sr.top(), std::min(box.y(), sr.bottom() - h));
    return {on_right, QPoint(x, y)};
}

QRect drawer_dock_rect(const QRect& box, int drawer_w, bool config_on_right) {
    const int x = config_on_right ? box.x() - drawer_w : box.x() + box.width();
    return QRect(x, box.y(), drawer_w, box.height());
}

std::optional<Side> occupied_side(int window_x, const QRect& box) {
    const int br = box.x() + box.width();
    if (window_x >= br - 20) return Side::Right;
    if (window_x < box.x()) return Side::Left;
    return std::nullopt;
}

std::optional<Side> snap_side(int x, int right_x, int left_x, std::optional<Side> occupied, double snap_dist,
                              double* best) {
    const double inf = std::numeric_limits<double>::infinity();
    const double dx_right = occupied == Side::Right ? inf : std::abs(double(x) - right_x);
    const double dx_left = occupied == Side::Left ? inf : std::abs(double(x) - left_x);
    const double b = std::min(dx_right, dx_left);
    if (best) *best = b;
    if (!(b < snap_dist)) return std::nullopt;
    return dx_right <= dx_left ? Side::Right : Side::Left;
}

QString drawer_border_style(double dx, double snap_dist, bool config_on_right) {
    const double proximity = 1.0 - std::min(dx / snap_dist, 1.0);
    if (proximity > 0.5) {
        const int intensity = static_cast<int>(150 + proximity * 105);
        const QString hidden = config_on_right ? "border-right: none;" : "border-left: none;";
        const QString corners = config_on_right ? "border-top-left-radius: 8px; border-bottom-left-radius: 8px;"
                                                : "border-top-right-radius: 8px; border-bottom-right-radius: 8px;";
        return QString("QFrame {\n    background-color: rgba(25, 12, 5, 240);\n    border: 2px solid rgba(0, 229, 255, %1);\n"
                       "    %2\n    %3\n}")
            .arg(intensity)
            .arg(hidden, corners);
    }
    return "QFrame {\n    background-color: rgba(25, 12, 5, 240);\n    border: 1px solid rgba(255, 140, 0, 150);\n"
           "    border-radius: 8px;\n}";
}

Velocity sample_velocity(Velocity old, QPoint last_pos, QPoint pos, double dt) {
    if (!(dt > 0.001)) return old;
    const double ix = (pos.x() - last_pos.x()) / dt;
    const double iy = (pos.y() - last_pos.y()) / dt;
    return {0.4 * old.x + 0.6 * ix, 0.4 * old.y + 0.6 * iy};
}

std::optional<Velocity> coast_start(Velocity v, double since_last_sample) {
    if (since_last_sample > RELEASE_STALENESS) v = {};
    double speed = std::sqrt(v.x * v.x + v.y * v.y);
    if (speed > MAX_FLICK) {
        v.x *= MAX_FLICK / speed;
        v.y *= MAX_FLICK / speed;
        speed = MAX_FLICK;
    }
    if (!(speed > COAST_THRESHOLD)) return std::nullopt;
    return Velocity{COAST_FACTOR * v.x, COAST_FACTOR * v.y};
}

std::optional<QPoint> coast_tick(Velocity& v) {
    v.x *= DECEL;
    v.y *= DECEL;
    if (std::sqrt(v.x * v.x + v.y * v.y) < MIN_SPEED) return std::nullopt;
    const int dx = static_cast<int>(v.x * FRAME_MS / 1000.0);
    const int dy = static_cast<int>(v.y * FRAME_MS / 1000.0);
    if (dx == 0 && dy == 0) return std::nullopt;
    return QPoint(dx, dy);
}

BoxLayout box_layout(int win_w, int win_h, int logo_w) {
    BoxLayout l;
    l.box = QRect(0, 30, win_w, win_h);
    l.tab_hero = QRect(20, 1, 100, 30);
    l.tab_extra = QRect(123, 1, 100, 30);
    l.tab_codex = QRect(226, 1, 100, 30);
    l.stats_panel = QPoint(15, 45);
    l.logo = QPoint(win_w - logo_w - 15, 45);
    const int left_x = l.box.left() + 15;
    const int y_exit = l.box.bottom() - 15 - 35;
    const int y_bottom = y_exit - 35 - 6;
    const int y_mid = y_bottom - 35 - 6;
    const int y_top = y_mid - 35 - 6;
    l.btn_chars = QRect(left_x, y_top, 140, 35);
    l.btn_config = QRect(left_x, y_mid, 140, 35);
    l.btn_done = QRect(left_x, y_bottom, 140, 35);
    l.btn_close = QRect(left_x, y_exit, 140, 35);
    return l;
}

QPoint popup_position(QPoint cursor, QSize popup, const QRect& a) {
    int x = cursor.x();
    int y = cursor.y() - popup.height();
    if (a.isValid()) {
        x = std::max(a.left(), std::min(x, a.right() + 1 - popup.width()));
        y = std::max(a.top(), std::min(y, a.bottom() + 1 - popup.height()));
    }
    return {x, y};
}

}  // namespace osbn::overlay
