#pragma once
// Test doubles for the overlay: renderers that fill their display box with one colour, and
// renderers that record the calls they receive. Tests only; the program never builds them.
#include <QOpenGLContext>

#include <map>
#include <string>
#include <vector>

#include "animations/general/gl_util.h"
#include "animations/general/layer_renderer.h"
#include "overlay/canvas.h"
#include "overlay/layer_table.h"

namespace osbn::test {

using anim::json;

// Records every interface call as "<layer>.<call>[:arg]".
class RecordingRenderer : public anim::LayerRenderer {
public:
    explicit RecordingRenderer(const anim::RendererArgs& a, std::vector<std::string>* log = nullptr)
        : LayerRenderer(a), calls(log ? log : &own_) {}
    const char* class_name() const override { return "RecordingRenderer"; }
    void initialize_gl() override { rec("initialize_gl"); }
    void draw(double) override { rec("draw"); }
    void pre_draw(double) override { rec("pre_draw"); }
    void draw_named(const std::string& k, double) override { rec("draw_named:" + k); }
    void set_draw_pass(const std::string& p) override { rec("set_draw_pass:" + p); }
    void set_registry(const anim::LayerRegistry* r) override {
        registry = r;
        rec("set_registry");
    }
    void link(anim::LinkRole role, LayerRenderer* r, const std::string& key) override {
        using R = anim::LinkRole;
        switch (role) {
            case R::Head: link("head", r); break;
            case R::Cape: link("cape", r); break;
            case R::Axe: link("axe", r); break;
            case R::Arm: arms[key] = r; break;
            case R::Hand: link("hand", r); break;
            case R::BodySource: link("breathing", r); break;
            case R::ParentAbdomen: link("parent_abdomen", r); break;
            case R::ParentAntenna: link("parent_antenna", r); break;
            case R::CloneSource: link("clone_source", r); break;
        }
    }
    anim::LiveTablePtr live_table(anim::LiveTableKind k) const override {
        return k == anim::LiveTableKind::Live ? live : effect_live;
    }
    bool set_live_table(anim::LiveTableKind k, anim::LiveTablePtr t) override {
        (k == anim::LiveTableKind::Live ? live : effect_live) = std::move(t);
        return true;
    }

    std::map<std::string, LayerRenderer*> links;
    std::map<std::string, LayerRenderer*> arms;
    std::map<std::string, int> link_calls;
    const anim::LayerRegistry* registry = nullptr;
    anim::LiveTablePtr live = std::make_shared<anim::AnimMap>();
    anim::LiveTablePtr effect_live = std::make_shared<anim::AnimMap>();
    std::vector<std::string>* calls;

private:
    void rec(const std::string& c) { calls->push_back(layer_name() + "." + c); }
    void link(const std::string& k, LayerRenderer* r) {
        links[k] = r;
        link_calls[k]++;
    }
    std::vector<std::string> own_;
};

// Fills its display box with a colour given in the effect's params (r, g, b, a in 0..1).
// The box: centred horizontally at WIN_WIDTH / 2 + offset_x, its bottom edge offset_y above the
// canvas bottom, width x height canvas pixels.
class ColorFillRenderer : public anim::LayerRenderer {
public:
    using LayerRenderer::LayerRenderer;
    const char* class_name() const override { return "ColorFillRenderer"; }
    void initialize_gl() override;
    void draw(double t) override;
    bool release_gl() override;
    float rgba[4] = {1, 0, 0, 1};
    int draws = 0;
    bool throw_in_draw = false;

private:
    GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
};

// Kinds for the layer table: every class named in it builds a ColorFillRenderer.
std::vector<overlay::RendererKind> color_fill_kinds();

}  // namespace osbn::test

namespace osbn::test {

// A brain-state spell that finishes after `finish_after` drawn frames (counted from its start).
class TestSpellRenderer : public anim::LayerRenderer {
public:
    using LayerRenderer::LayerRenderer;
    const char* class_name() const override { return "TestSpellRenderer"; }
    void initialize_gl() override { ++inits; }
    void draw(double) override {}
    bool draw_instance(double) override { return ++frames >= finish_after; }
    bool release_gl() override {
        ++releases;
        return true;
    }
    void update_state(const json& cfg) override { last_cfg = cfg; }
    void start(double duration) override {
        ++starts;
        last_duration = duration;
        frames = 0;
    }
    int inits = 0, releases = 0, starts = 0, frames = 0, finish_after = 3;
    double last_duration = 0;
    json last_cfg;
};

// Kinds where every layer class records its calls, plus the test spell module
// "animations.spells.test_spell" with two renderer classes.
std::vector<overlay::RendererKind> recording_kinds();

}  // namespace osbn::test
