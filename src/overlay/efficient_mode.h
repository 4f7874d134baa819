#pragma once
// Decides once a second whether the overlay should stop drawing because a full-screen or
// maximized window covers its monitor, and reports each change of that decision.
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

namespace osbn::overlay {

// A rectangle as left, top, right, bottom (right and bottom exclusive).
struct WinRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct MonitorDesc {
    long long handle = 0;
    WinRect monitor;
    WinRect work;
};

bool _rects_equal(const WinRect& a, const WinRect& b, int tol);
bool _rect_covers(const WinRect& outer, const WinRect& inner, int tol);

// The desktop queries of one decision; each answers its neutral value on failure.
struct DesktopQueries {
    bool available = false;
    std::function<unsigned long()> foreground_window;                    // 0: none
    std::function<bool(unsigned long)> is_shell_window;                  // the desktop or a panel
    std::function<std::optional<WinRect>(unsigned long)> window_rect;
    std::function<std::optional<MonitorDesc>(unsigned long)> monitor_info;

    // The X desktop: active window, window type and frame; monitors from Qt's screens.
    static DesktopQueries system();
};

class EfficientModeWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int POLL_MS = 1000;

    EfficientModeWatcher(std::function<std::optional<unsigned long>()> own_window_provider,
                         std::function<bool()> pause_allowed_provider = {}, QObject* parent = nullptr,
                         DesktopQueries queries = DesktopQueries::system());

    void start();
    void stop();
    bool is_active() const { return _timer->isActive(); }

    void _tick();
    bool _compute_should_pause();
    bool _is_window_on_same_monitor(unsigned long a, unsigned long b);

signals:
    void should_pause_changed(bool should_pause);

private:
    std::function<std::optional<unsigned long>()> _provider;
    std::function<bool()> _pause_allowed;
    DesktopQueries _q;
    QTimer* _timer;
    bool _last_should_pause = false;
};

}  // namespace osbn::overlay
