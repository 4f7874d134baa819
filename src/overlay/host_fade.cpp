// The boot fade-in (once per process, after the first configuration load) and the stepped
// fade-in after a character swap.
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QTimer>

#include <cstdio>

#include "animations/general/gl_util.h"
#include "base/log.h"
#include "overlay/canvas.h"
#include "overlay/input_proxy.h"
#include "overlay/overlay_desk.h"
#include "overlay/overlay_host.h"
#include "overlay/vram.h"

namespace osbn::overlay {

namespace {
std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}
}  // namespace

void OverlayHost::_do_boot_fadein() {
    if (_boot_fadein_done) return;
    _boot_fadein_done = true;
    desk->_boot_fadein_done = true;
    _boot_fade_ramp_complete = false;
    _boot_fadein_continue();
}

void OverlayHost::_boot_fadein_continue() {
    const double ready_ms = (mono_now() - _t0) * 1000.0;
    osbn::log("[Overlay] \u2713 Fully loaded in " + fmt("%.0f", ready_ms) + "ms");
    QTimer::singleShot(10000, this, [] {
        if (host_parts().save_launcher_snapshot) host_parts().save_launcher_snapshot();
    });
    VramMb vram{-1, -1};
    if (isValid()) {
        makeCurrent();
        vram = get_vram_mb();
        doneCurrent();
    }
    if (vram.used > 0) {
        const double pre = _vram_before_textures.value_or(0.0);
        const double tex_cost = pre > 0 ? vram.used - pre : 0.0;
        osbn::log("[VRAM] \u2500\u2500 AFTER ALL TEXTURES LOADED \u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500");
        osbn::log("[VRAM] GL+Shaders (no tex): " + fmt("%.0f", pre) + "MB");
        osbn::log("[VRAM] Textures cost:        " + fmt("%.0f", tex_cost) + "MB");
        osbn::log("[VRAM] Total overlay:        " + fmt("%.0f", vram.used) + "MB / " + fmt("%.0f", vram.total) +
                  "MB  (" + fmt("%.1f", vram.used / vram.total * 100.0) + "%)");
        std::string rule;
        for (int i = 0; i < 37; ++i) rule += "\u2500";
        osbn::log("[VRAM] " + rule);
    }
    if (_scale_frames_needed > 0 || _scale_fadein_callback) {
        auto prev = _scale_fadein_callback;
        _scale_fadein_callback = [this, prev] {
            if (prev) prev();
            _run_boot_fade();
        };
        return;
    }
    _run_boot_fade();
}

void OverlayHost::_run_boot_fade() {
    _skip_shadow_frames = 2;
    auto* anim = new QPropertyAnimation(this, "windowOpacity", this);
    anim->setDuration(400);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutQuad);
    connect(anim, &QPropertyAnimation::finished, this, [this, anim] {
        setWindowOpacity(1.0);
        _boot_fade_ramp_complete = true;
        anim->deleteLater();
        if (_apply_startup_mode) {
            _suppress_scale_transition = true;
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{_suppress_scale_transition};
            desk->_boot_fadein_done = true;
            _apply_startup_mode();
        }
    });
    _boot_fade_anim = anim;
    anim->start();

    auto* safety = new QTimer(this);
    safety->setSingleShot(true);
    connect(safety, &QTimer::timeout, this, [this, safety] {
        safety->deleteLater();
        if (!_boot_fade_ramp_complete.value_or(false)) return;
        if (_scale_frames_needed > 0) return;
        if (_awaiting_swap_confirm) return;
        bool pending = false;
        for (auto& t : _scale_timers)
            if (t) pending = true;
        if (pending) return;
        const double op = windowOpacity();
        if (op < 0.999) {
            osbn::log("[BootFade] safety-net snap: opacity " + fmt("%.3f", op) + " \u2192 1.0");
            setWindowOpacity(1.0);
        }
    });
    safety->start(650);
    _boot_fade_timers = {safety};
}

void OverlayHost::_run_fadein() {
    if (desk->_config_active) _reattach_config_window(false);
    if (desk->_drawer_active && !desk->_drawer_detached) _reattach_drawer_window(false);
    if (desk->_input_proxy && desk->_input_proxy->isVisible()) {
        desk->_hide_input_proxy();
        QTimer::singleShot(50, this, [this] { desk->_show_input_proxy(); });
    }
    if (!click_through_mode()) {
        const bool needs_snap = !desk->_config_active || desk->_drawer_detached;
        if (needs_snap && desk->snap_timer && !desk->snap_timer->isActive()) {
            desk->snap_timer->setInterval(100);
            desk->snap_timer->start();
        }
    }
    for (int step = 0; step <= FADE_STEPS; ++step) {
        const double op = step / double(FADE_STEPS);
        const int delay = static_cast<int>(step / double(FADE_STEPS) * FADE_IN_MS);
        auto* t = new QTimer(this);
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, [this, t, op] {
            t->deleteLater();
            setWindowOpacity(op);
        });
        t->start(delay);
        _scale_timers.emplace_back(t);
    }
}

}  // namespace osbn::overlay
