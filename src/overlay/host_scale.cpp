// Master scale: the effective scale, the scaled configuration handed to the renderers, the
// canvas that follows the scaled character, and the fades that hide a scale change.
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "base/config_values.h"
#include "overlay/canvas.h"
#include "overlay/master_scale.h"
#include "overlay/overlay_desk.h"
#include "overlay/overlay_host.h"

namespace osbn::overlay {

namespace {

// The live configuration's master_scale: a number or a slider block's default, 1.0 when absent.
double cfg_master_scale(const json& cfg) { return cfg::number_at(cfg, "master_scale", 1.0); }

// A number that must be one (display values): throws when it is not.
double must_number(const json& v, const char* what) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    throw std::runtime_error(std::string(what) + " is not a number");
}

std::string fmt2(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

}  // namespace

double OverlayHost::get_master_scale() {
    static const json empty = json::object();
    if (!pacer) {
        // Before the pacer exists (construction): the pair alone.
        if (!_current_master_scale) {
            const double ms = cfg_master_scale(hunter_cfg ? *hunter_cfg : empty);
            _current_master_scale = ms;
            _target_master_scale = ms;
        }
        ScaleState st;
        st.current_master_scale = _current_master_scale;
        st.target_master_scale = _target_master_scale;
        st.post_expand_active = _post_expand_active;
        return osbn::get_master_scale(hunter_cfg ? *hunter_cfg : empty, st, anim_number("summon_active"));
    }
    _sync_scale_to_pacer();
    const double s = osbn::get_master_scale(hunter_cfg ? *hunter_cfg : empty, pacer->scale, anim_number("summon_active"));
    _sync_scale_from_pacer();
    return s;
}

json OverlayHost::apply_master_scale(const json& cfg, bool scale_scalar, double correction_y) {
    json storage;
    const json& out = osbn::apply_master_scale(cfg, get_master_scale(), storage, scale_scalar, correction_y);
    return &out == &cfg ? cfg : storage;
}

void OverlayHost::_apply_current_scale(bool skip_canvas) {
    const double s = get_master_scale();
    if (!skip_canvas) _update_canvas_size();
    const json& live = hunter_cfg ? *hunter_cfg : json::object();
    auto scaled = std::make_shared<json>(live.is_object() ? live : json::object());
    (*scaled)["master_scale"] = s;
    if (const json* d = cfg::get(live, "display"); d && d->is_object()) {
        const double H = WIN_HEIGHT();
        json D = *d;
        const double h0 = D.contains("height") ? must_number(D["height"], "display.height") : H;
        for (const char* k : {"width", "height", "offset_x", "offset_y"})
            if (D.contains(k)) D[k] = must_number(D[k], k) * s;
        if (const json* ac = cfg::get(*d, "anchor_center"); ac && cfg::truthy(ac)) {
            const double ny = cfg::number_at(*d, "anchor_nudge_y", 0.0);
            double lift = 20.0;
            if (const json* effs = cfg::get(live, "effects"))
                if (const json* w = cfg::get(*effs, "wing_upper_l"))
                    if (const json* p = cfg::get(*w, "params")) lift = cfg::number_at(*p, "lift_px", 20.0);
            const double c = h0 * 0.5 + ny + lift * 0.5;
            D["offset_y"] = -H / 2.0 + c * s;
            const double nx = cfg::number_at(*d, "anchor_nudge_x", 0.0);
            // An anchored box without offset_x sits on the centre line (offset 0).
            const double ox = D.contains("offset_x") ? must_number(D["offset_x"], "display.offset_x") : 0.0;
            D["offset_x"] = ox + nx * s;
        }
        (*scaled)["display"] = std::move(D);
    }
    if (const json* e = cfg::get(live, "effects"); e && e->is_object()) {
        json ne = json::object();
        for (const auto& [name, block] : e->items()) ne[name] = apply_master_scale(block, false, 0.0);
        (*scaled)["effects"] = std::move(ne);
    }
    scaled_cfg = scaled;
    cfg::bump_revision();
    for (const auto& [name, r] : layer_renderers.entries()) r->set_hunter_cfg(scaled);
    for (const auto& [name, r] : spell_renderers.entries()) r->set_hunter_cfg(scaled);
    if (LayerRenderer* hs = layer_renderers.get("hand_squeeze")) hs->set_registry(&layer_renderers);

    const double correction = WIN_HEIGHT() / 2.0 * (1.0 - s);
    for (SpellInstance& inst : active_fancy_spells) {
        const json& base = inst.raw_config.is_null() ? inst.config : inst.raw_config;
        inst.config = apply_master_scale(base, true, correction);
        if (inst.renderer) inst.renderer->update_state(inst.config);
    }
    if (!skip_canvas) {
        _update_canvas_size();
        _update_border_frame();
    }
}

void OverlayHost::_update_canvas_size() {
    const double s = get_master_scale();
    const int W = WIN_WIDTH(), H = WIN_HEIGHT();
    const json& live = hunter_cfg ? *hunter_cfg : json::object();
    const json* canvas = cfg::get(live, "canvas");
    const json empty = json::object();
    const json& c = canvas && canvas->is_object() ? *canvas : empty;
    auto num = [&](const char* k, double fallback) {
        const json* v = cfg::get(c, k);
        return v && !v->is_null() ? must_number(*v, k) : fallback;
    };
    const double bw = num("win_width", W), bh = num("win_height", H);
    const double mw = num("win_width_max", bw), mh = num("win_height_max", bh);
    const double bd = num("body_default_width", bw);
    double b = bw;
    if (const json* d = cfg::get(live, "display"))
        if (const json* wv = cfg::get(*d, "width"); wv && !wv->is_null()) {
            if (wv->is_object()) {
                const json* def = cfg::get(*wv, "default");
                if (!def) throw std::runtime_error("display.width block has no default");
                b = must_number(*def, "display.width");
            } else {
                b = must_number(*wv, "display.width");
            }
        }
    const long long p = std::max<long long>(static_cast<long long>(bw - bd), 0);
    long long w = std::min<long long>(static_cast<long long>((b + p) * s), static_cast<long long>(mw));
    w = std::max<long long>(w, static_cast<long long>(bw * 0.1));
    long long h = std::max<long long>(static_cast<long long>(bh * s), static_cast<long long>(bh * 0.1));
    h = std::min<long long>(h, static_cast<long long>(mh));
    const QString tab = desk ? desk->active_tab : QString("hero");
    if (tab == "extra" || tab == "codex") {
        w = std::max<long long>(w, 640);
        h = std::max<long long>(h, 920);
    }
    const bool grow = w > W || h > H;
    const bool shrink = w < W - 20 || h < H - 20;
    if (!grow && !shrink) return;
    osbn::log("[Canvas] Resize: " + std::to_string(W) + "x" + std::to_string(H) + " \u2192 " + std::to_string(w) + "x" +
              std::to_string(h) + "  (scale=" + fmt2(s) + ")");
    set_canvas(static_cast<int>(w), static_cast<int>(h));
    const int nw = static_cast<int>(w), nh = static_cast<int>(h) + WINDOW_EXTRA_H;
    const bool config_active = desk && desk->_config_active, config_on_right = desk && desk->_config_on_right;
    const bool drawer_attached = desk && desk->_drawer_active && !desk->_drawer_detached;
    const bool drawer_on_right = desk && desk->_drawer_on_right;
    const bool config_right = config_active && config_on_right;
    const bool config_left = config_active && !config_on_right;
    if ((config_right || (drawer_attached && drawer_on_right)) && !config_left && !_swap_resizing) {
        const int right = x() + width();
        resize(nw, nh);
        move(right - nw, y());
    } else if (config_active || drawer_attached) {
        resize(nw, nh);
    } else {
        const double cx = x() + width() * 0.5, cy = y() + height() * 0.5;
        resize(nw, nh);
        move(static_cast<int>(cx - nw * 0.5), static_cast<int>(cy - nh * 0.5));
    }
}

// ---- transitions ----

bool OverlayHost::_boot_owns_opacity() const {
    return !_boot_fadein_done || !_boot_fade_ramp_complete.value_or(true);
}

void OverlayHost::_cancel_scale_transition() {
    for (auto& t : _scale_timers)
        if (t) t->stop();
    _scale_timers.clear();
    if (!_boot_owns_opacity()) setWindowOpacity(1.0);
}

namespace {
QTimer* one_shot(QObject* owner, int ms, std::function<void()> fn) {
    auto* t = new QTimer(owner);
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, owner, [t, fn = std::move(fn)] {
        t->deleteLater();
        fn();
    });
    t->start(ms);
    return t;
}
}  // namespace

void OverlayHost::_scale_transition() {
    _cancel_scale_transition();
    _scale_timers.clear();
    _scale_frames_needed = 0;
    _scale_fadein_callback = nullptr;
    if (!_boot_owns_opacity()) {
        for (int i = 0; i <= FADE_STEPS; ++i) {
            const double op = 1.0 - i / double(FADE_STEPS);
            const int delay = static_cast<int>(i / double(FADE_STEPS) * FADE_OUT_MS);
            _scale_timers.emplace_back(one_shot(this, delay, [this, op] { setWindowOpacity(op); }));
        }
    }
    auto do_fadein = [this] {
        if (_boot_owns_opacity()) return;
        for (int i = 0; i <= FADE_STEPS; ++i) {
            const double op = i / double(FADE_STEPS);
            const int delay = static_cast<int>(i / double(FADE_STEPS) * FADE_IN_MS);
            _scale_timers.emplace_back(one_shot(this, delay, [this, op] { setWindowOpacity(op); }));
        }
    };
    _scale_timers.emplace_back(one_shot(this, SCALE_APPLY_DELAY_MS, [this, do_fadein] {
        if (_boot_owns_opacity()) {
            try {
                _apply_current_scale();
            } catch (const std::exception& e) {
                osbn::log_err("[Overlay] Scale apply failed: " + std::string(e.what()));
            }
            return;
        }
        setWindowOpacity(0.0);
        try {
            _apply_current_scale();
        } catch (const std::exception& e) {
            // Without a frame wait no fade-in would follow: show the character as it is.
            setWindowOpacity(1.0);
            osbn::log_err("[Overlay] Scale apply failed: " + std::string(e.what()));
            return;
        }
        _scale_frames_needed = SCALE_FRAME_WAIT;
        _scale_fadein_callback = do_fadein;
        update();
    }));
}

}  // namespace osbn::overlay
