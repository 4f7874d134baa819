// A renderer kind that exists only in the tests, added the way a new kind is added: its class on
// the toolkit (self-owning GL objects, one program with its uniforms) and one entry in the kind
// list, with no host file touched. The real host builds it for its row, draws it in the queue and
// releases it. docs/adding-a-layer.md walks through it.
#include <gtest/gtest.h>

#include "animations/general/gl_objects.h"
#include "base/config_values.h"
#include "base/log.h"
#include "host_fixture.h"

using namespace osbn;
using namespace osbn::test;
using osbn::overlay::OverlayHost;

namespace {

// Fills the top-left corner of the canvas with the colour of its `params` (r, g, b).
class CornerDotRenderer : public anim::LayerRenderer {
public:
    using LayerRenderer::LayerRenderer;
    const char* class_name() const override { return "CornerDotRenderer"; }

    void initialize_gl() override {
        static const QByteArray vert = R"(#version 330 core
            const vec2 corner[4] = vec2[4](vec2(-1.0, 0.5), vec2(-0.5, 0.5), vec2(-1.0, 1.0), vec2(-0.5, 1.0));
            void main() { gl_Position = vec4(corner[gl_VertexID], 0.0, 1.0); })";
        static const QByteArray frag = R"(#version 330 core
            uniform vec3 uColour;
            out vec4 colour;
            void main() { colour = vec4(uColour, 1.0); })";
        program = gl::Program::build(vert, frag, {"corner dot vertex: ", "corner dot fragment: ", "corner dot link: "}, false);
        vao = gl::VertexArray::create();
        ++inits;
    }
    void draw(double) override {
        const json* params = hunter_cfg() ? cfg::get((*hunter_cfg())["effects"]["sleep_z"], "params") : nullptr;
        gl::Funcs& f = gl::funcs();
        f.glUseProgram(program);
        f.glUniform3f(program.uniform("uColour"), float(params ? cfg::number_at(*params, "r", 0) : 0),
                      float(params ? cfg::number_at(*params, "g", 0) : 0),
                      float(params ? cfg::number_at(*params, "b", 0) : 0));
        f.glBindVertexArray(vao);
        f.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        f.glBindVertexArray(0);
        f.glUseProgram(0);
        ++draws;
    }
    bool release_gl() override {
        program.reset();
        vao.reset();
        ++released;
        return true;
    }

    gl::Program program;
    gl::VertexArray vao;
    int inits = 0, draws = 0;
    static inline int released = 0;  // counted across instances: read after the host is gone
};

}  // namespace

TEST(ExampleKind, BuiltDrawnAndReleasedByTheRealHost) {
    ASSERT_TRUE(has_display());
    OverlayHost::quit_on_close = false;
    overlay::set_canvas(200, 300);
    json core = small_character();
    core["effects"]["sleep_z"] = {{"enabled", true}, {"layer", "sleep_z"}, {"z", 20}, {"params", {{"r", 0}, {"g", 1}, {"b", 0}}}};
    write_asset_tree(core);

    // The kind list of the program with the new kind's entry: the only edit a new kind makes.
    std::vector<overlay::RendererKind> kinds = color_fill_kinds();
    for (auto& k : kinds)
        if (k.cls == "SleepZUVRenderer") k.factory = &overlay::make_kind<CornerDotRenderer>;
    overlay::set_renderer_kinds_for_test(&kinds);

    std::weak_ptr<anim::LayerRenderer> seen;
    CornerDotRenderer::released = 0;
    {
        OverlayHost host;
        ASSERT_TRUE(boot_host(host));
        host.check_layer_gl_state = true;
        auto* dot = dynamic_cast<CornerDotRenderer*>(host.layer_renderers.get("sleep_z"));
        ASSERT_NE(dot, nullptr) << "built for its row";
        seen = host.layer_renderers.shared("sleep_z");
        osbn::clear_log_ring();
        host.grabFramebuffer();
        const QImage img = host.grabFramebuffer().convertToFormat(QImage::Format_RGBA8888);
        EXPECT_EQ(dot->inits, 1);
        EXPECT_GE(dot->draws, 2);
        // Canvas pixel (25, 30 from the top) sits in the top-left corner the kind fills.
        EXPECT_EQ(img.pixelColor(25, img.height() - 300 + 30), QColor(0, 255, 0, 255));
        EXPECT_EQ(osbn::get_recent_log(250).find("Layer sleep_z left GL state"), std::string::npos);
        EXPECT_EQ(CornerDotRenderer::released, 0);
    }
    overlay::set_renderer_kinds_for_test(nullptr);
    EXPECT_EQ(CornerDotRenderer::released, 1);  // the host released its GL objects once
    EXPECT_TRUE(seen.expired()) << "released with the host";
}
