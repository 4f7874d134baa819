// Suspend, resume and monitor power: silence audio before the device goes away, and bring the
// GL surface, frame pacing, polling timers and audio workers back after a wake.
#include "base/log.h"
#include "overlay/overlay_desk.h"
#include "base/log_once.h"

#include <QTimer>

#include <exception>
#include <stdexcept>

namespace osbn::overlay {

void OverlayDesk::on_resume() {
    try {
        _recover_from_sleep();
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "recovery on resume");
    }
}

void OverlayDesk::on_suspend() {
    try {
        log("[Overlay] System suspending — stopping audio before device dies...");
        _shutdown_audio_for_power_event();
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "audio shutdown on suspend");
    }
}

void OverlayDesk::on_monitor_power(unsigned int state) {
    try {
        if (state == 0) {
            log("[Overlay] Display turning off — stopping audio before device invalidates...");
            _display_is_off = true;
            _shutdown_audio_for_power_event();
        } else if (state == 1) {
            log("[Overlay] Display turning on — reloading audio worker");
            _display_is_off = false;
            try {
                if (hooks.reload_worker) hooks.reload_worker("display-on");
                _reload_audible_audio_worker("display-on");
            } catch (const std::exception& e) {
                log(std::string("[Overlay] Audio reload failed (non-fatal): ") + e.what());
            }
        }
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "monitor power change");
    }
}

void OverlayDesk::_recover_from_sleep() {
    log("[Overlay] Recovering from sleep...");
    try {
        if (hooks.set_next_frame_time && hooks.perf_clock) hooks.set_next_frame_time(hooks.perf_clock());
        if (_efficient_paused && _pre_pause_geometry && _host) {
            _host->setGeometry(*_pre_pause_geometry);
            _pre_pause_geometry.reset();
        }
        _efficient_paused = false;
        if (QTimer* t = hooks.frame_timer) {
            t->stop();
            t->start(0);
        }
        try {
            if (!hooks.make_current) throw std::runtime_error("no GL surface");
            hooks.make_current();
        } catch (const std::exception& e) {
            log(std::string("[Overlay] makeCurrent on resume failed (non-fatal): ") + e.what());
        }
        try {
            if (QTimer* t = hooks.hotkey_timer) {
                t->stop();
                t->start();
            }
        } catch (const std::exception& e) {
            log(std::string("[Overlay] hotkey timer restart failed (non-fatal): ") + e.what());
        }
        try {
            if (QTimer* t = hooks.summon_timer) {
                t->stop();
                t->start();
            }
        } catch (const std::exception& e) {
            log(std::string("[Overlay] summon timer restart failed (non-fatal): ") + e.what());
        }
        _display_is_off = false;
        try {
            if (hooks.reload_worker) hooks.reload_worker("resume-from-sleep");
            _reload_audible_audio_worker("resume-from-sleep");
        } catch (const std::exception& e) {
            log(std::string("[Overlay] Audio reload on resume failed (non-fatal): ") + e.what());
        }
        if (_host) _host->update();
        log("[Overlay] Recovery complete");
    } catch (const std::exception& e) {
        log(std::string("[Overlay] Recovery failed (non-fatal): ") + e.what());
    }
}

void OverlayDesk::_shutdown_audio_for_power_event() {
    try {
        if (hooks.stop_all_audio) hooks.stop_all_audio();
        try {
            if (hooks.ui_sound_stop_all) hooks.ui_sound_stop_all();
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "UI sound stop on power event");
        }
        log("[Overlay] All audio sessions released");
    } catch (const std::exception& e) {
        log(std::string("[Overlay] Audio shutdown failed (non-fatal): ") + e.what());
    }
}

void OverlayDesk::_reload_audible_audio_worker(const std::string& reason) {
    try {
        if (hooks.ui_sound_reload_worker) {
            hooks.ui_sound_reload_worker((reason.empty() ? std::string("wake") : reason) + " (gaze/voice)");
        }
    } catch (const std::exception& e) {
        log(std::string("[Overlay] gaze-voice audio reload failed (non-fatal): ") + e.what());
    }
}

void OverlayDesk::_query_initial_display_state() {
    try {
        const std::optional<bool> running = _svc.screensaver_running ? _svc.screensaver_running() : std::nullopt;
        if (running.value_or(false)) {
            _display_is_off = true;
            log("[Overlay] Startup: screensaver is active — gating audio until display wakes");
            _watch_screensaver_end();
        } else {
            _display_is_off = false;
        }
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "startup screensaver check");
        _display_is_off = false;
    }
}

void OverlayDesk::_watch_screensaver_end() {
    // The X server reports no display-on for a saver that was already running at launch (and a
    // display without DPMS reports nothing at all): the saver's state is read once a second until
    // it has ended, and its end is handled as the display turning on.
    if (!_saver_poll) {
        _saver_poll = new QTimer(this);
        _saver_poll->setInterval(1000);
        connect(_saver_poll, &QTimer::timeout, this, [this] {
            std::optional<bool> running;
            try {
                running = _svc.screensaver_running ? _svc.screensaver_running() : std::nullopt;
            } catch (...) {
                osbn::log_caught_once("[Overlay] ", "screensaver poll");
                running.reset();
            }
            if (!running || *running) return;
            _saver_poll->stop();
            // A monitor that DPMS still reports off keeps the state until it comes back on.
            if (_display_is_off && _last_monitor_state != 0u) on_monitor_power(1);
        });
    }
    _saver_poll->start();
}

void OverlayDesk::_register_monitor_power_notification() {
    try {
        // Monitor power changes are not pushed by the X server: the DPMS state is read once a
        // second and each change is handled as a notification would be.
        if (!monitor_power_source) throw std::runtime_error("no monitor power source");
        const std::optional<unsigned int> first = monitor_power_source();
        if (!first) {
            log("[Overlay] Failed to register for monitor-power notifications (no DPMS on this display)");
            return;
        }
        _last_monitor_state = first;
        if (!_power_poll) {
            _power_poll = new QTimer(this);
            _power_poll->setInterval(1000);
            connect(_power_poll, &QTimer::timeout, this, [this] {
                const std::optional<unsigned int> now = monitor_power_source ? monitor_power_source() : std::nullopt;
                if (!now || now == _last_monitor_state) return;
                _last_monitor_state = now;
                on_monitor_power(*now);
            });
        }
        _power_poll->start();
        log("[Overlay] Registered for monitor-power-state notifications");
    } catch (const std::exception& e) {
        log(std::string("[Overlay] Monitor-power registration failed (non-fatal): ") + e.what());
    }
}

}  // namespace osbn::overlay
