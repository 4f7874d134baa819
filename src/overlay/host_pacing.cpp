// The frame pacer's services: the host's animation state, window, cursor, scale and repaint.
// The master-scale pair lives with the loader's shared state; the pacer works on a copy that is
// synchronised around each tick.
#include <QCursor>

#include "overlay/canvas.h"
#include "overlay/overlay_desk.h"
#include "audio/overlay_sound.h"
#include "audio/sound_effects.h"
#include "overlay/overlay_host.h"
#include "base/log_once.h"

namespace osbn::overlay {

void OverlayHost::_sync_scale_to_pacer() {
    ScaleState& s = pacer->scale;
    s.current_master_scale = _current_master_scale;
    s.target_master_scale = _target_master_scale;
    s.post_expand_active = _post_expand_active;
    s.swap_in_progress = _swap_in_progress;
    s.post_swap_pending = _post_swap_pending;
    s.suppress_scale_transition = _suppress_scale_transition;
}

void OverlayHost::_sync_scale_from_pacer() {
    _current_master_scale = pacer->scale.current_master_scale;
    _target_master_scale = pacer->scale.target_master_scale;
}

void OverlayHost::_frame_tick() {
    if (is_closing) {
        force_close();
        return;
    }
    _sync_scale_to_pacer();
    pacer->efficient_paused = desk->_efficient_paused;
    pacer->display_is_off = desk->_display_is_off;
    pacer->tick();
    desk->_display_is_off = pacer->display_is_off;  // a detected wake clears it
    _sync_scale_from_pacer();
}

FramePacer::Hooks OverlayHost::_pacer_hooks() {
    FramePacer::Hooks k;
    OverlayHost* h = this;
    k.read_number = [h](const std::string& key, double d) {
        try {
            return h->anim_state->number(key, d);
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "pacer read_number(" + key + ")");
            return d;
        }
    };
    k.has_key = [h](const std::string& key) { return h->anim_state->has(key); };
    k.write_number = [h](const std::string& key, double v) { h->anim_state->set(key, v); };
    k.window_pos = [h] { return std::pair<int, int>{h->x(), h->y()}; };
    k.window_size = [h] { return std::pair<int, int>{h->width(), h->height()}; };
    k.move_window = [h](int x, int y) { h->move(x, y); };
    k.cursor_pos = [] {
        const QPoint p = QCursor::pos();
        return std::pair<double, double>{double(p.x()), double(p.y())};
    };
    k.scale_transition = [h] {
        h->_sync_scale_from_pacer();
        h->_scale_transition();
    };
    k.apply_current_scale_skip_canvas = [h] {
        h->_sync_scale_from_pacer();
        h->_apply_current_scale(true);
    };
    k.reload_worker = [h](const std::string& reason) {
        if (h->desk->hooks.reload_worker) h->desk->hooks.reload_worker(reason);
    };
    k.reload_audible_worker = [h](const std::string& reason) { h->desk->_reload_audible_audio_worker(reason); };
    k.repaint = [h] { h->update(); };
    // Voice lines and the nomvek loop rest while the display is off (its audio was stopped).
    k.gaze_play_tick = [h](double cx, double cy) {
        if (!h->display_is_off()) h->sound->_gaze_play_tick(cx, cy);
    };
    k.update_background = [h] {
        if (!h->display_is_off()) h->sound->_update_nomvek_background();
    };
    // The host's own precise timer carries the frames; a paused overlay is not re-armed.
    k.rearm = [h](int ms) {
        if (h->timer && !h->desk->_efficient_paused) h->timer->start(ms);
    };
    return k;
}

}  // namespace osbn::overlay
