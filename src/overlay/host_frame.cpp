// One frame: clear the supersampled target, advance the layers in their fixed order, draw the
// render queue in z order under each entry's stencil settings, release finished spells, compose
// the result into the window and paint the visuals' spell pictures over it.
//
// A failing layer costs only itself: every renderer call is guarded, reported once per renderer
// and step until it works again, and the frame still composes.
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <exception>

#include "animations/general/gl_util.h"
#include "base/config_values.h"
#include "base/log.h"
#include "overlay/canvas.h"
#include "overlay/overlay_host.h"
#include "overlay/vram.h"
#include "base/log_once.h"

namespace osbn::overlay {

namespace {

const char* const SOUND_UPDATER_NAMES[6] = {"_update_master_volume",    "_update_background_sound",
                                            "_update_walk_sound",       "_update_wing_rubbing_sound",
                                            "_update_hovering_sound",   "_update_first_bloom_sound"};

const char* const PRE_DRAW_ORDER[] = {
    "feet", "head", "arm_l", "arm_r", "upper_abdomen", "lower_abdomen", "antenna_base_l", "antenna_base_r",
    "antenna_tip_l", "antenna_tip_r", "antenna_base_l_2", "antenna_base_r_2", "leg_top_left_1", "leg_top_left_2",
    "leg_top_left_3", "leg_top_right_1", "leg_top_right_2", "leg_top_right_3", "leg_mid_left_1", "leg_mid_left_2",
    "leg_mid_left_3", "leg_mid_right_1", "leg_mid_right_2", "leg_mid_right_3", "leg_bot_left_1", "leg_bot_left_2",
    "leg_bot_left_3", "leg_bot_right_1", "leg_bot_right_2", "leg_bot_right_3", "glitter", "bloom", "petals"};

// Display boxes lifted for one frame, restored whatever happens.
struct LiftRecord {
    json* box;
    double w, h, x0, y0;
};

struct LiftGuard {
    std::vector<LiftRecord> records;
    ~LiftGuard() { restore(); }
    void restore() {
        for (auto& r : records) {
            (*r.box)["width"] = r.w;
            (*r.box)["height"] = r.h;
            (*r.box)["offset_x"] = r.x0;
            (*r.box)["offset_y"] = r.y0;
        }
        records.clear();
    }
};

struct LiftParams {
    double scale_amt = 0.03, pivot_frac = 0.15, debug = 0.0;
};

const json& effects_of(const JsonPtr& cfg) {
    static const json empty = json::object();
    const json* e = cfg ? cfg::get(*cfg, "effects") : nullptr;
    return e ? *e : empty;
}

LiftParams lift_params(const json& effects) {
    LiftParams p;
    if (!effects.is_object()) return p;
    for (const auto& [name, block] : effects.items()) {
        if (!block.is_object()) continue;
        const json* layer = cfg::get(block, "layer");
        if (!layer || *layer != "wing_upper_l") continue;
        const json* params = cfg::get(block, "params");
        if (!params) break;
        p.scale_amt = cfg::number_at(*params, "lift_scale_amt", 0.03);
        p.pivot_frac = cfg::number_at(*params, "lift_pivot_frac", 0.15);
        p.debug = cfg::number_at(*params, "lift_debug", 0.0);
        break;
    }
    return p;
}

}  // namespace

void OverlayHost::_report_layer_failure(const std::string& who, const std::string& step, const std::string& what) {
    const std::string key = who + "/" + step;
    auto it = _frame_fail_seen.find(key);
    if (it != _frame_fail_seen.end() && it->second == what) return;
    _frame_fail_seen[key] = what;
    osbn::log_err("[Overlay] Layer " + who + " failed in " + step + " (skipped): " + what);
}

void OverlayHost::_clear_layer_failure(const std::string& who, const std::string& step) {
    if (!_frame_fail_seen.empty()) _frame_fail_seen.erase(who + "/" + step);
}

double OverlayHost::_update_body_facing(double t) { return body_facing ? body_facing(t) : 0.0; }

void OverlayHost::paintGL() {
    try {
        _paint_frame();
    } catch (const std::exception& e) {
        _report_layer_failure("frame", "paint", e.what());
    }
}

void OverlayHost::_paint_frame() {
    gl::Funcs& f = gl::funcs();
    const double dpr = devicePixelRatioF();
    double prof_start = 0;
    if (SSAA_PROFILE) {
        f.glFinish();
        prof_start = mono_now();
    }
    try {
        _ensure_ssaa_fbo();
    } catch (const std::exception& e) {
        _report_layer_failure("framebuffer", "build", e.what());
    }
    const bool ssaa = _ssaa_fbo != 0;
    if (ssaa) {
        f.glBindFramebuffer(GL_FRAMEBUFFER, _ssaa_fbo);
        f.glViewport(0, 0, _ssaa_w, _ssaa_h);
    } else {
        f.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        f.glViewport(0, 0, static_cast<GLsizei>(WIN_WIDTH() * dpr), static_cast<GLsizei>(WIN_HEIGHT() * dpr));
    }
    f.glEnable(GL_BLEND);
    f.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f.glClearColor(0, 0, 0, 0);
    f.glStencilMask(0xFF);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const double t = frame_time();

    if (!_boot_fadein_done) return;

    // Frame-gated fade-ins start after this many painted frames.
    if (_scale_frames_needed > 0) {
        --_scale_frames_needed;
        if (_scale_frames_needed == 0 && _scale_fadein_callback) {
            auto cb = std::move(_scale_fadein_callback);
            _scale_fadein_callback = nullptr;
            QTimer::singleShot(0, this, [cb] { cb(); });
        }
    }

    auto guard = [this](const std::string& who, const char* step, const std::function<void()>& fn) {
        try {
            fn();
            _clear_layer_failure(who, step);
            return true;
        } catch (const std::exception& e) {
            _report_layer_failure(who, step, e.what());
        } catch (...) {
            _report_layer_failure(who, step, "unknown error");
        }
        return false;
    };

    if (LayerRenderer* b = layer_renderers.get("breathing")) guard("breathing", "pre_draw", [&] { b->pre_draw(t); });
    for (const char* w : {"wing_upper_l", "wing_upper_r", "wing_lower_l", "wing_lower_r"})
        if (LayerRenderer* r = layer_renderers.get(w)) guard(w, "pre_draw", [&] { r->pre_draw(t); });
    try {
        _audio_check_char_switch();
    } catch (...) {
        osbn::log_caught_once("[Overlay] ", "audio character switch check");
    }
    // While the display is off only the sound cues rest; the character goes on being drawn, so
    // it is there the moment the display comes back.
    const bool sound_cues = !display_is_off();

    // Each sound updater is guarded on its own and reports its first failure once.
    const auto run_sound_updater = [this, sound_cues](int i, const auto& update) {
        if (!sound_cues) return;
        try {
            update();
        } catch (const std::exception& e) {
            if (!_sound_err_logged[i]) {
                osbn::log(std::string("[Overlay/Sound] ") + SOUND_UPDATER_NAMES[i] + " EXCEPTION: " + e.what());
                osbn::log_err(std::string("  in ") + SOUND_UPDATER_NAMES[i] + ": " + e.what());
                _sound_err_logged[i] = true;
            }
        }
    };
    run_sound_updater(0, [this] { _update_master_volume(); });
    run_sound_updater(1, [this] { _update_background_sound(); });
    run_sound_updater(2, [this] { _update_walk_sound(); });
    run_sound_updater(3, [this] { _update_wing_rubbing_sound(); });
    run_sound_updater(4, [this] { _update_hovering_sound(); });
    run_sound_updater(5, [this] { _update_first_bloom_sound(); });

    // Wing lift: every distinct display box grows and moves for this frame only.
    const json& live_effects = effects_of(scaled_cfg ? scaled_cfg : hunter_cfg);
    LiftGuard lift;
    LiftParams lp;
    double last_w = 0, last_h = 0, last_x0 = 0, last_y0 = 0;
    double lift_frac = 0;
    guard("wing_lift", "apply", [&] {
        lift_frac = anim_state->number("wing_lift_frac", 0.0);
        const double lift_px = anim_state->number("wing_lift_px", 0.0);
        const double sway = anim_state->number("wing_hover_sway_px", 0.0);
        if (!(lift_frac > 0 || lift_px != 0 || sway != 0)) return;
        lp = lift_params(live_effects);
        const double s = 1 + lift_frac * lp.scale_amt * anim_state->number("nectar_hover_gate", 1.0);
        std::set<const json*> seen;
        for (const auto& [name, r] : layer_renderers.entries()) {
            const JsonPtr& cfg = r->hunter_cfg();
            if (!cfg || !cfg->is_object()) continue;
            auto it = cfg->find("display");
            if (it == cfg->end() || !it->is_object()) continue;
            json* box = &*it;
            if (!seen.insert(box).second) continue;
            const double w = cfg::number_at(*box, "width", 500), h = cfg::number_at(*box, "height", 1400);
            const double x0 = cfg::number_at(*box, "offset_x", 0), y0 = cfg::number_at(*box, "offset_y", 0);
            lift.records.push_back({box, w, h, x0, y0});
            (*box)["width"] = w * s;
            (*box)["height"] = h * s;
            (*box)["offset_x"] = x0 + (w - w * s) / 2 + sway;
            (*box)["offset_y"] = y0 + (h - h * s) * lp.pivot_frac + lift_px;
            last_w = w, last_h = h, last_x0 = x0, last_y0 = y0;
        }
    });

    if (LayerRenderer* b = layer_renderers.get("breathing"))
        guard("breathing", "publish_body_geom", [&] { b->publish_body_geom(t); });
    for (const char* n : PRE_DRAW_ORDER)
        if (LayerRenderer* r = layer_renderers.get(n)) guard(n, "pre_draw", [&] { r->pre_draw(t); });

    // Render queue.
    std::vector<QueuedSpell> spells;
    spells.reserve(active_fancy_spells.size());
    for (const SpellInstance& s : active_fancy_spells) spells.push_back({s.name, s.renderer.get(), &s.config});
    std::vector<QueueEntry> queue;
    guard("queue", "build", [&] {
        queue = build_render_queue(live_effects, layer_renderers, *anim_state, spells, _skip_shadow_frames);
        sort_render_queue(queue);
    });

    // Idle layers bring their textures in line every sixth frame.
    _tex_evict_phase = (_tex_evict_phase + 1) % 6;
    if (_tex_evict_phase == 0) {
        std::set<std::string> queued;
        for (const auto& e : queue) queued.insert(e.name);
        for (const auto& [k, r] : layer_renderers.entries()) {
            if (queued.count(k)) continue;
            try {
                if (!r->reload_textures_if_needed(false)) r->release_textures();
            } catch (...) {
                osbn::log_caught_once("[Overlay] ", "texture eviction for " + k);
            }
        }
    }

    f.glEnable(GL_STENCIL_TEST);
    if (_swap_in_progress) return;
    std::vector<int> finished;
    _run_queue(queue, t, finished);
    f.glDisable(GL_STENCIL_TEST);

    lift.restore();
    _release_finished_spells(finished);
    f.glBlendEquation(GL_FUNC_ADD);
    f.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (ssaa) _compose(t);
    if (_flower_gl && _flower_gl->isVisible()) {
        try {
            _flower_gl->set_wind(_flower_wind_frame);
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "setting the flower wind");
        }
    }
    _paint_painter_spells();
    if (lift_frac > 0 && lp.debug > 0.5 && last_h > 0) {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0, 200));
        const double px = WIN_WIDTH() / 2.0 + last_x0;
        const double py = WIN_HEIGHT() - last_h + lp.pivot_frac * last_h + last_y0;
        p.drawEllipse(static_cast<int>(px) - 6, static_cast<int>(py) - 6, 12, 12);
        (void)last_w;
    }
    if (SSAA_PROFILE) {
        f.glFinish();
        const double now = mono_now();
        const double ms = (now - prof_start) * 1000.0;
        if (!_profile_buf) _profile_buf = ProfileBuf{0, 0.0, 1e9, 0.0, now};
        ProfileBuf& pb = *_profile_buf;
        pb.count++;
        pb.sum_ms += ms;
        pb.min_ms = std::min(pb.min_ms, ms);
        pb.max_ms = std::max(pb.max_ms, ms);
        if (now - pb.last_print >= SSAA_PROFILE_SEC && pb.count > 0) {
            const double avg = pb.sum_ms / pb.count;
            const double rate = avg > 0 ? 1000.0 / avg : 0.0;
            const VramMb v = get_vram_mb();
            char mem[64];
            if (v.used > 0)
                std::snprintf(mem, sizeof mem, "VRAM %.0f/%.0f MB", v.used, v.total);
            else
                std::snprintf(mem, sizeof mem, "VRAM n/a");
            const int fac = render_quality_factor;
            const std::string label =
                fac <= 1 ? "OFF" : std::to_string(fac) + "x (" + std::to_string(fac * fac) + " samples/px)";
            char line[256];
            std::snprintf(line, sizeof line, "[Profile] SSAA=%s | frame avg=%.2fms (%.1f fps) min=%.2fms max=%.2fms over %d frames | %s",
                          label.c_str(), avg, rate, pb.min_ms, pb.max_ms, pb.count, mem);
            osbn::log(line);
            pb = ProfileBuf{0, 0.0, 1e9, 0.0, now};
        }
    }
}

void OverlayHost::_run_queue(const std::vector<QueueEntry>& queue, double t, std::vector<int>& finished) {
    gl::Funcs& f = gl::funcs();
    const json& effects = effects_of(scaled_cfg ? scaled_cfg : hunter_cfg);
    for (const QueueEntry& e : queue) {
        EntryPlan plan;
        try {
            plan = plan_entry(e, effects, *anim_state);
        } catch (const std::exception& ex) {
            _report_layer_failure(e.name, "plan", ex.what());
            continue;
        }
        auto apply = [&](const StencilStep& s) {
            if (s.stencil_test) (*s.stencil_test ? f.glEnable(GL_STENCIL_TEST) : f.glDisable(GL_STENCIL_TEST));
            if (s.write_mask) f.glStencilMask(*s.write_mask);
            if (s.func) f.glStencilFunc(std::get<0>(*s.func), std::get<1>(*s.func), std::get<2>(*s.func));
            if (s.op) f.glStencilOp(std::get<0>(*s.op), std::get<1>(*s.op), std::get<2>(*s.op));
            if (s.alpha_write) f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, *s.alpha_write ? GL_TRUE : GL_FALSE);
        };
        // Layers leave blend state and programs behind; every entry starts from the frame's state.
        f.glEnable(GL_BLEND);
        f.glBlendEquation(GL_FUNC_ADD);
        f.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        f.glUseProgram(0);
        f.glBindVertexArray(0);
        apply(plan.before);
        const std::string step = plan.draw == DrawCall::DrawNamed ? "draw_named" : "draw";
        try {
            if (e.renderer && plan.draw != DrawCall::None) {
                if (!plan.draw_pass.empty()) e.renderer->set_draw_pass(plan.draw_pass);
                switch (plan.draw) {
                    case DrawCall::Draw: e.renderer->draw(t); break;
                    case DrawCall::DrawNamed: e.renderer->draw_named(e.shadow_key, t); break;
                    case DrawCall::DrawInstance: {
                        if (!e.renderer->gl_initialized) {
                            e.renderer->initialize_gl();
                            e.renderer->gl_initialized = true;
                        }
                        const bool done = e.renderer->draw_instance(t);
                        const bool persistent =
                            e.config && e.config->is_object() && e.config->value("is_persistent", json(false)) == true;
                        if (done && !persistent) finished.push_back(e.index);
                        break;
                    }
                    case DrawCall::None: break;
                }
            }
            _clear_layer_failure(e.name, step);
        } catch (const std::exception& ex) {
            _report_layer_failure(e.name, step, ex.what());
        } catch (...) {
            _report_layer_failure(e.name, step, "unknown error");
        }
        if (check_layer_gl_state && e.renderer && plan.draw != DrawCall::None) {
            const std::string left = gl::frame_state_deviation();
            if (!left.empty() && _gl_state_reported.insert(e.name).second)
                osbn::log_err("[Overlay] Layer " + e.name + " left GL state the frame does not expect: " + left);
        }
        apply(plan.after);
        gl::clear_errors();
    }
    f.glUseProgram(0);
    f.glBindVertexArray(0);
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void OverlayHost::_release_finished_spells(std::vector<int> finished) {
    std::sort(finished.begin(), finished.end(), std::greater<int>());
    for (int i : finished) {
        if (i < 0 || i >= static_cast<int>(active_fancy_spells.size())) continue;
        SpellInstance inst = active_fancy_spells[static_cast<size_t>(i)];
        osbn::log("[Overlay] Instance of " + inst.name + " finished.");
        // Released once and taken out of the queue; a later trigger initialises it again.
        active_fancy_spells.erase(active_fancy_spells.begin() + i);
        if (inst.renderer) {
            try {
                if (!inst.renderer->release_gl()) inst.renderer->cleanup();
            } catch (const std::exception& e) {
                _report_layer_failure(inst.name, "release_gl", e.what());
            }
            inst.renderer->gl_initialized = false;
        }
    }
}

void OverlayHost::_compose(double t) {
    gl::Funcs& f = gl::funcs();
    std::string cid = char_id;
    std::transform(cid.begin(), cid.end(), cid.begin(), ::tolower);
    if (cid == "korvel") {
        double angle = 0.0;
        try {
            angle = _update_body_facing(t);
        } catch (const std::exception& e) {
            _report_layer_failure("body_facing", "update", e.what());
        }
        if (_ensure_rotate_blit() && _draw_rotated_composite(angle)) return;
    }
    const double dpr = devicePixelRatioF();
    const GLuint D = defaultFramebufferObject();
    const GLint W = static_cast<GLint>(WIN_WIDTH() * dpr), H = static_cast<GLint>(WIN_HEIGHT() * dpr);
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, _ssaa_fbo);
    f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, D);
    f.glViewport(0, 0, W, H);
    f.glDisable(GL_BLEND);
    f.glClearColor(0, 0, 0, 0);
    f.glClear(GL_COLOR_BUFFER_BIT);
    f.glBlitFramebuffer(0, 0, _ssaa_w, _ssaa_h, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    f.glBindFramebuffer(GL_FRAMEBUFFER, D);
    f.glEnable(GL_BLEND);
}

}  // namespace osbn::overlay
