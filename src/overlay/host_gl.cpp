// The GL surface: initialisation of every renderer once the context exists, the 2x supersampled
// framebuffer that follows the canvas, the resize hook with the hot swap's size gate, and the
// rotated composite that turns the bee's whole frame about her wing pivot.
#include <QFile>
#include <QOpenGLContext>
#include <QTimer>

#include <cmath>
#include <cstdio>

#include "animations/general/gl_objects.h"
#include "animations/general/gl_util.h"
#include "animations/general/texture_utils.h"
#include "base/app_settings.h"
#include "base/log.h"
#include "base/paths.h"
#include "overlay/canvas.h"
#include "overlay/overlay_host.h"
#include "overlay/vram.h"
#include "base/log_once.h"

namespace osbn::overlay {

namespace {

std::string fmt0(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

}  // namespace

void OverlayHost::initializeGL() {
    _t0 = mono_now();
    try {
        app_settings::set_user_data_dir(paths::user_data_dir());
        const bool enabled = app_settings::get_bool("mipmaps_enabled", false);
        anim::texture_utils::set_mipmaps_enabled(enabled);
        anim::texture_utils::probe_bc7_mipmaps();
    } catch (const std::exception& e) {
        osbn::log("[Mipmaps] init seed failed (non-fatal): " + std::string(e.what()));
    }
    try {
        const VramMb v = get_vram_mb();
        if (v.used > 0) {
            _vram_before_textures = v.used;
            std::string rule;
            for (int i = 0; i < 37; ++i) rule += "\u2500";
            char pct[32];
            std::snprintf(pct, sizeof pct, "%.1f", v.used / v.total * 100.0);
            osbn::log("[VRAM] \u2500\u2500 GL INIT (no textures yet) \u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500");
            osbn::log("[VRAM] " + fmt0(v.used) + "/" + fmt0(v.total) + " MB  (" + pct + "%)");
            osbn::log("[VRAM] " + rule);
        }
        const QSurfaceFormat f = format();
        osbn::log("[GL Format] depth=" + std::to_string(f.depthBufferSize()) +
                  " stencil=" + std::to_string(f.stencilBufferSize()) + " samples=" + std::to_string(f.samples()) +
                  " alpha=" + std::to_string(f.alphaBufferSize()) + " swap=" + std::to_string(f.swapInterval()));

        // Texture uploads wait until every renderer has its GL objects.
        std::vector<std::string> held;
        for (const auto& [name, r] : layer_renderers.entries()) {
            r->hold_texture_reload(true);
            held.push_back(name);
        }
        for (auto* reg : {&layer_renderers, &spell_renderers}) {
            for (const auto& [name, r] : reg->entries()) {
                try {
                    r->initialize_gl();
                } catch (const std::exception& e) {
                    osbn::log_err("[Overlay] initialize_gl failed for " + name + " (" + r->class_name() + "): " + e.what());
                }
            }
        }
        for (const std::string& name : held)
            if (LayerRenderer* r = layer_renderers.get(name)) r->hold_texture_reload(false);
        if (LayerRenderer* r = layer_renderers.get("shadows")) r->set_registry(&layer_renderers);
        if (LayerRenderer* r = layer_renderers.get("hand_squeeze")) r->set_registry(&layer_renderers);
        try {
            _ensure_ssaa_fbo();
        } catch (const std::exception& e) {
            osbn::log_err("[SSAA] framebuffer set-up failed: " + std::string(e.what()));
        }
        QTimer::singleShot(100, this, [this] { _prewarm_config_window(); });
    } catch (const std::exception& e) {
        osbn::log_err("[Overlay] initializeGL failed: " + std::string(e.what()));
    }
}

void OverlayHost::_destroy_ssaa_fbo() {
    _ssaa_fbo.reset();
    _ssaa_tex.reset();
    _ssaa_rbo.reset();
    _ssaa_w = _ssaa_h = 0;
}

void OverlayHost::_ensure_ssaa_fbo() {
    const int factor = render_quality_factor;
    if (factor <= 1) {
        _destroy_ssaa_fbo();
        return;
    }
    const int tw = WIN_WIDTH() * factor, th = WIN_HEIGHT() * factor;
    if (_ssaa_w == tw && _ssaa_h == th && _ssaa_fbo != 0) return;
    // A framebuffer that came out incomplete at this size stays off until the size or factor
    // changes: rebuilding it every frame would only fail (and log) again.
    const std::string key = std::to_string(tw) + "x" + std::to_string(th) + "@" + std::to_string(factor);
    if (_ssaa_fbo == 0 && key == _ssaa_fail_key) return;
    _destroy_ssaa_fbo();
    gl::Funcs& f = gl::funcs();
    const double vram_before = get_vram_mb().used;
    _ssaa_tex = gl::Texture::create();
    f.glBindTexture(GL_TEXTURE_2D, _ssaa_tex);
    f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f.glBindTexture(GL_TEXTURE_2D, 0);
    _ssaa_rbo = gl::Renderbuffer::create();
    f.glBindRenderbuffer(GL_RENDERBUFFER, _ssaa_rbo);
    f.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, tw, th);
    f.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    _ssaa_fbo = gl::Framebuffer::create();
    f.glBindFramebuffer(GL_FRAMEBUFFER, _ssaa_fbo);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _ssaa_tex, 0);
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _ssaa_rbo);
    const GLenum status = f.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    f.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%x", status);
        osbn::log(std::string("[SSAA] FBO incomplete (status=0x") + hex + ") \u2014 disabling SSAA");
        _destroy_ssaa_fbo();
        _ssaa_fail_key = key;
        return;
    }
    _ssaa_fail_key.clear();
    _ssaa_w = tw;
    _ssaa_h = th;
    const double mb_theory = static_cast<double>(tw) * th * 4 * 2 / 1048576.0;
    const VramMb after = get_vram_mb();
    const std::string head = "[SSAA] FBO ready: " + std::to_string(tw) + "x" + std::to_string(th) + " (" +
                             std::to_string(factor) + "x of " + std::to_string(WIN_WIDTH()) + "x" +
                             std::to_string(WIN_HEIGHT()) + ")";
    if (vram_before > 0 && after.used > 0)
        osbn::log(head + " | theoretical " + fmt0(mb_theory) + " MB, measured +" + fmt0(after.used - vram_before) +
                  " MB VRAM (now " + fmt0(after.used) + "/" + fmt0(after.total) + " MB)");
    else
        osbn::log(head + " ~ " + fmt0(mb_theory) + " MB VRAM (theoretical)");
}

void OverlayHost::resizeGL(int w, int h) {
    const int h_view = std::min(h, WIN_HEIGHT());
    for (auto* reg : {&layer_renderers, &spell_renderers})
        for (const auto& [name, r] : reg->entries()) {
            try {
                r->resize_gl(w, h_view);
            } catch (...) {
                osbn::log_caught_once("[Overlay] ", "resize_gl for " + name);
            }
        }
    try {
        _ensure_ssaa_fbo();
    } catch (const std::exception& e) {
        osbn::log_err("[SSAA] framebuffer rebuild failed: " + std::string(e.what()));
    }
    if (_awaiting_swap_confirm && _swap_target_wh) {
        const auto [tw, th] = *_swap_target_wh;
        if (std::abs(w - tw) <= 2 && std::abs(h - (th + 30)) <= 4) _arm_swap_fadein();
    }
}

void OverlayHost::_arm_swap_fadein() {
    if (!_awaiting_swap_confirm) {
        osbn::log("[SwapDiag] _arm_swap_fadein called but gate not armed \u2014 IGNORING");
        return;
    }
    _awaiting_swap_confirm = false;
    osbn::log("[SwapDiag] swap fade-in fired \u2014 character now visible");
    auto cb = std::move(_swap_fadein_cb);
    _swap_fadein_cb = nullptr;
    _swap_target_wh.reset();
    if (!cb) {
        osbn::log("[SwapDiag]   no callback registered \u2014 fadein skipped");
        return;
    }
    _scale_frames_needed = 2;
    _scale_fadein_callback = std::move(cb);
    update();
}

// ---- rotated composite ----

bool OverlayHost::_ensure_rotate_blit() {
    if (_rotblit_prog) return true;
    if (_rotblit_failed) return false;
    try {
        gl::Funcs& f = gl::funcs();
        gl::Program prog = gl::Program::build(gl::shader_source(":/overlay/shaders/rotate_composite.vert"),
                                              gl::shader_source(":/overlay/shaders/rotate_composite.frag"),
                                              {"shader compile failed: ", "shader compile failed: ",
                                               "composite program link failed: "},
                                              false);
        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        gl::VertexArray vao = gl::VertexArray::create();
        gl::Buffer vbo = gl::Buffer::create();
        f.glBindVertexArray(vao);
        f.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        f.glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        const GLint loc = f.glGetAttribLocation(prog, "aPos");
        if (loc < 0) throw gl::GlError("composite program has no aPos");
        f.glEnableVertexAttribArray(static_cast<GLuint>(loc));
        f.glVertexAttribPointer(static_cast<GLuint>(loc), 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        f.glBindVertexArray(0);
        f.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl::check("composite quad");
        prog.cache_uniforms({"uTex", "uAngle", "uPivot", "uAspect", "uHalfTexel", "uOffsetUV"});
        _rotblit_prog = std::move(prog);
        _rotblit_vao = std::move(vao);
        _rotblit_vbo = std::move(vbo);
        osbn::log("[Rotate] composite-rotation blit ready");
        return true;
    } catch (const std::exception& e) {
        // A program that does not build now will not build next frame either: report it once
        // and let the plain blit show the bee. What the attempt made is freed with it.
        osbn::log_err("[Rotate] composite-rotation blit unavailable: " + std::string(e.what()));
        gl::clear_errors();
        _rotblit_failed = true;
        return false;
    }
}

bool OverlayHost::_draw_rotated_composite(double angle) {
    if (!_rotblit_prog || !_ssaa_tex) return false;
    gl::Funcs& f = gl::funcs();
    const int W = WIN_WIDTH(), H = WIN_HEIGHT();
    const double dpr = devicePixelRatioF();
    try {
        f.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        f.glViewport(0, 0, static_cast<GLsizei>(W * dpr), static_cast<GLsizei>(H * dpr));
        f.glDisable(GL_BLEND);
        f.glClearColor(0, 0, 0, 0);
        f.glClear(GL_COLOR_BUFFER_BIT);
        f.glUseProgram(_rotblit_prog);
        f.glActiveTexture(GL_TEXTURE0);
        f.glBindTexture(GL_TEXTURE_2D, _ssaa_tex);
        f.glUniform1i(_rotblit_prog.uniform("uTex"), 0);
        f.glUniform1f(_rotblit_prog.uniform("uAngle"), static_cast<float>(angle));
        double px = 0.5, py = 0.5;
        try {
            const auto pl = anim_state->opt_pair("wpiv_px_wing_upper_l");
            const auto pr = anim_state->opt_pair("wpiv_px_wing_upper_r");
            if (pl && pr) {
                const double mx = ((*pl)[0] + (*pr)[0]) * 0.5, my = ((*pl)[1] + (*pr)[1]) * 0.5;
                px = std::clamp(mx / std::max(W, 1), 0.0, 1.0);
                py = std::clamp(1.0 - my / std::max(H, 1), 0.0, 1.0);
            }
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "reading the wing pivot");
            px = py = 0.5;
        }
        f.glUniform2f(_rotblit_prog.uniform("uPivot"), static_cast<float>(px), static_cast<float>(py));
        f.glUniform1f(_rotblit_prog.uniform("uAspect"), static_cast<float>(double(W) / std::max(H, 1)));
        f.glUniform2f(_rotblit_prog.uniform("uHalfTexel"), static_cast<float>(0.25 / std::max(W, 1)),
                      static_cast<float>(0.25 / std::max(H, 1)));
        double dx = 0.0;
        _flower_wind_frame.reset();
        try {
            if (_flower_gl && _flower_sway_scale != 0.0) {
                const double raw = _flower_gl->current_wind();
                _flower_wind_frame = raw;
                dx = raw * _flower_sway_scale - _flower_sway_applied;
                const double limit = std::min(std::abs(_flower_sway_scale) * 3.2 + 8.0, W * 0.4);
                dx = std::clamp(dx, -limit, limit);
            }
        } catch (...) {
            osbn::log_caught_once("[Overlay] ", "reading the flower wind");
            dx = 0.0;
        }
        f.glUniform2f(_rotblit_prog.uniform("uOffsetUV"), static_cast<float>(dx / std::max(W, 1)), 0.0f);
        f.glBindVertexArray(_rotblit_vao);
        f.glDrawArrays(GL_TRIANGLES, 0, 6);
        f.glBindVertexArray(0);
        f.glUseProgram(0);
        f.glBindTexture(GL_TEXTURE_2D, 0);
        f.glEnable(GL_BLEND);
        gl::check("rotated composite");
        return true;
    } catch (const std::exception& e) {
        osbn::log_err("[Rotate] composite draw failed: " + std::string(e.what()));
        f.glEnable(GL_BLEND);
        gl::clear_errors();
        return false;
    }
}

}  // namespace osbn::overlay
