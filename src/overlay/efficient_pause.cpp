// Efficient mode on the overlay's side: the watcher polls while wallpaper mode and efficient mode
// are both on; a pause stops the frame timer and shrinks the window, a resume restores both.
#include "base/log.h"
#include "overlay/efficient_mode.h"
#include "overlay/overlay_desk.h"

#include <QTimer>

#include <exception>

namespace osbn::overlay {

void OverlayDesk::set_efficient_mode(bool enabled) {
    efficient_mode = enabled;
    if (hooks.refresh_efficient_mode) {
        hooks.refresh_efficient_mode();
    } else {
        _refresh_efficient_mode();
    }
}

void OverlayDesk::_refresh_efficient_mode() {
    const bool wanted = wallpaper_mode.value_or(false) && efficient_mode;
    if (wanted) {
        if (!_efficient_watcher) {
            QPointer<OverlayDesk> self(this);
            auto handle = [self]() -> std::optional<unsigned long> {
                if (!self || !self->host()) return std::nullopt;
                return self->_window_id();
            };
            auto allowed = [self] { return self ? self->_pause_allowed_provider() : true; };
            _efficient_watcher = make_efficient_watcher ? make_efficient_watcher(this)
                                                        : new EfficientModeWatcher(handle, allowed, this);
            connect(_efficient_watcher, &EfficientModeWatcher::should_pause_changed, this,
                    &OverlayDesk::_on_efficient_should_pause_changed);
        }
        if (!_efficient_watcher->is_active()) _efficient_watcher->start();
    } else if (_efficient_watcher && _efficient_watcher->is_active()) {
        _efficient_watcher->stop();
    }
}

void OverlayDesk::_on_efficient_should_pause_changed(bool should_pause) {
    if (should_pause) {
        _pause_render_for_efficient_mode();
    } else {
        _resume_render_for_efficient_mode();
    }
}

void OverlayDesk::_pause_render_for_efficient_mode() {
    if (_efficient_paused) return;
    _efficient_paused = true;
    try {
        if (QTimer* t = hooks.frame_timer) t->stop();
    } catch (const std::exception& e) {
        log(std::string("[EfficientMode] pause: timer.stop() failed: ") + e.what());
    }
    if (!_EFFICIENT_SHRINK_ENABLED || !_host) return;
    try {
        _pre_pause_geometry = _host->geometry();
        _host->resize(_EFFICIENT_SHRINK_SIZE, _EFFICIENT_SHRINK_SIZE);
    } catch (const std::exception& e) {
        log(std::string("[EfficientMode] pause: shrink failed (non-fatal): ") + e.what());
        _pre_pause_geometry.reset();
    }
}

void OverlayDesk::_resume_render_for_efficient_mode() {
    if (!_efficient_paused) return;
    _efficient_paused = false;
    if (_EFFICIENT_SHRINK_ENABLED && _pre_pause_geometry) {
        try {
            if (_host) _host->setGeometry(*_pre_pause_geometry);
            _pre_pause_geometry.reset();
        } catch (const std::exception& e) {
            log(std::string("[EfficientMode] resume: restore geometry failed (non-fatal): ") + e.what());
        }
    }
    try {
        if (hooks.set_frame_clock && hooks.perf_clock) hooks.set_frame_clock(hooks.perf_clock());
        if (QTimer* t = hooks.frame_timer) t->start(0);
        if (_host) _host->update();
    } catch (const std::exception& e) {
        log(std::string("[EfficientMode] resume: timer restart failed: ") + e.what());
    }
}

}  // namespace osbn::overlay
