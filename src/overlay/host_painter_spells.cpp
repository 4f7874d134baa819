// The spell pictures of the character's visuals data, painted with a QPainter over the composed
// GL frame: they stand above every layer of the character.
#include <QPainter>

#include <exception>

#include "animations/general/gl_util.h"
#include "overlay/canvas.h"
#include "overlay/overlay_host.h"
#include "overlay/painter_spells.h"

namespace osbn::overlay {

namespace {

bool is_true(const json& rec, const char* key) {
    const auto it = rec.find(key);
    if (it == rec.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    return false;
}

}  // namespace

void OverlayHost::draw_spells_qp(QPainter& painter) {
    osbn::draw_spells_qp(painter, SpellRefs{sorted_layers, assets, images, active_spells, WIN_WIDTH(), WIN_HEIGHT()});
}

bool OverlayHost::draw_spell_instance(QPainter& painter, const std::string& asset_name, const json& cfg, double now,
                                      double start_time, double off_x, double off_y, double scale) {
    return osbn::draw_spell_instance(painter, SpellRefs{sorted_layers, assets, images, active_spells, WIN_WIDTH(), WIN_HEIGHT()},
                                     asset_name, cfg, now, start_time, off_x, off_y, scale);
}

// Opening a painter on the GL surface costs a state round trip: only when a picture can show.
bool OverlayHost::_painter_spells_pending() const {
    if (images.empty() || !sorted_layers.is_array() || sorted_layers.empty()) return false;
    if (active_spells.is_object())
        for (const auto& [name, instances] : active_spells.items())
            if (instances.is_array() && !instances.empty() && images.count(name)) return true;
    if (assets.is_object())
        for (const auto& [name, rec] : assets.items())
            if (rec.is_object() && is_true(rec, "is_persistent") && images.count(name)) return true;
    return false;
}

void OverlayHost::_paint_painter_spells() {
    if (!_painter_spells_pending()) return;
    try {
        {
            QPainter painter(this);
            // The canvas is the bottom WIN_HEIGHT pixels of the window, below the strip.
            painter.translate(0, height() - WIN_HEIGHT());
            draw_spells_qp(painter);
        }
        _clear_layer_failure("painter_spells", "draw");
    } catch (const std::exception& e) {
        _report_layer_failure("painter_spells", "draw", e.what());
    } catch (...) {
        _report_layer_failure("painter_spells", "draw", "unknown error");
    }
    // The painter leaves blending off; the next frame and anything after expect it on.
    gl::Funcs& f = gl::funcs();
    f.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    f.glEnable(GL_BLEND);
    f.glBlendEquation(GL_FUNC_ADD);
    f.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace osbn::overlay
