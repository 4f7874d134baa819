#include "overlay/efficient_mode.h"

#include "base/log.h"
#include "overlay/desk_geometry.h"
#include "platform/desktop_x11.h"
#include "platform/foreground.h"
#include "base/log_once.h"

#include <cstdlib>
#include <exception>

namespace osbn::overlay {

bool _rects_equal(const WinRect& a, const WinRect& b, int tol) {
    return std::abs(a.left - b.left) <= tol && std::abs(a.top - b.top) <= tol && std::abs(a.right - b.right) <= tol &&
           std::abs(a.bottom - b.bottom) <= tol;
}

bool _rect_covers(const WinRect& o, const WinRect& i, int tol) {
    return o.left <= i.left + tol && o.top <= i.top + tol && o.right >= i.right - tol && o.bottom >= i.bottom - tol;
}

namespace {

WinRect to_win(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

DesktopQueries DesktopQueries::system() {
    DesktopQueries q;
    q.available = platform::desktop_display() != nullptr;
    if (!q.available) {
        log("[EfficientMode] desktop queries unavailable, watcher will no-op: no X display");
        return q;
    }
    q.foreground_window = [] { return platform::foreground_window().value_or(0); };
    q.is_shell_window = [](unsigned long w) { return platform::is_shell_window(w); };
    q.window_rect = [](unsigned long w) -> std::optional<WinRect> {
        auto r = platform::window_frame_rect(w);
        if (!r) return std::nullopt;
        return to_win(*r);
    };
    // The monitor of a window: the screen holding most of it (the nearest by centre when none).
    q.monitor_info = [](unsigned long w) -> std::optional<MonitorDesc> {
        auto r = platform::window_frame_rect(w);
        if (!r) return std::nullopt;
        const ScreenSet s = qt_screens();
        if (s.full.empty()) return std::nullopt;
        size_t best = 0;
        long long best_area = -1;
        for (size_t i = 0; i < s.full.size(); ++i) {
            const QRect x = s.full[i].intersected(*r);
            const long long area = x.isEmpty() ? 0 : (long long)x.width() * x.height();
            if (area > best_area) {
                best_area = area;
                best = i;
            }
        }
        if (best_area <= 0) {
            long long best_d = -1;
            for (size_t i = 0; i < s.full.size(); ++i) {
                const QPoint d = s.full[i].center() - r->center();
                const long long dist = (long long)d.x() * d.x() + (long long)d.y() * d.y();
                if (best_d < 0 || dist < best_d) {
                    best_d = dist;
                    best = i;
                }
            }
        }
        return MonitorDesc{(long long)best + 1, to_win(s.full[best]), to_win(s.available[best])};
    };
    return q;
}

EfficientModeWatcher::EfficientModeWatcher(std::function<std::optional<unsigned long>()> own_window_provider,
                                           std::function<bool()> pause_allowed_provider, QObject* parent,
                                           DesktopQueries queries)
    : QObject(parent),
      _provider(std::move(own_window_provider)),
      _pause_allowed(std::move(pause_allowed_provider)),
      _q(std::move(queries)),
      _timer(new QTimer(this)) {
    _timer->setInterval(POLL_MS);
    connect(_timer, &QTimer::timeout, this, &EfficientModeWatcher::_tick);
}

void EfficientModeWatcher::start() {
    if (!_q.available || _timer->isActive()) return;
    _last_should_pause = false;
    _timer->start();
}

void EfficientModeWatcher::stop() {
    if (_timer->isActive()) _timer->stop();
    if (_last_should_pause) {
        _last_should_pause = false;
        emit should_pause_changed(false);
    }
}

void EfficientModeWatcher::_tick() {
    bool decision = false;
    try {
        decision = _compute_should_pause();
    } catch (const std::exception& e) {
        log(std::string("[EfficientMode] tick error (will continue): ") + e.what());
        decision = false;
    }
    if (decision != _last_should_pause) {
        _last_should_pause = decision;
        emit should_pause_changed(decision);
    }
}

bool EfficientModeWatcher::_is_window_on_same_monitor(unsigned long a, unsigned long b) {
    if (a == 0 || b == 0 || !_q.monitor_info) return false;
    const auto ma = _q.monitor_info(a);
    const auto mb = _q.monitor_info(b);
    if (!ma || !mb) return false;
    return ma->handle == mb->handle;
}

bool EfficientModeWatcher::_compute_should_pause() {
    if (_pause_allowed) {
        try {
            if (!_pause_allowed()) return false;
        } catch (const std::exception& e) {
            log(std::string("[EfficientMode] pause_allowed provider raised: ") + e.what());
        }
    }
    unsigned long own = 0;
    try {
        own = _provider ? _provider().value_or(0) : 0;
    } catch (...) {
        osbn::log_caught_once("[EfficientMode] ", "own window provider");
        return false;
    }
    if (own == 0) return false;
    const unsigned long fg = _q.foreground_window ? _q.foreground_window() : 0;
    if (fg == 0 || fg == own) return false;
    if (_q.is_shell_window && _q.is_shell_window(fg)) return false;
    if (!_is_window_on_same_monitor(fg, own)) return false;
    const auto rect = _q.window_rect ? _q.window_rect(fg) : std::nullopt;
    const auto mon = _q.monitor_info ? _q.monitor_info(fg) : std::nullopt;
    if (!rect || !mon) return false;
    if (_rects_equal(*rect, mon->monitor, 1)) return true;
    if (_rect_covers(*rect, mon->work, 12)) return true;
    return false;
}

}  // namespace osbn::overlay
