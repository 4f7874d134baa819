#include "test_renderers.h"

#include "base/config_values.h"

#include <set>
#include <stdexcept>

namespace osbn::test {

void ColorFillRenderer::initialize_gl() {
    auto& f = gl::funcs();
    const char* vs = R"(#version 330 core
        layout(location = 0) in vec2 pos;
        void main() { gl_Position = vec4(pos, 0.0, 1.0); })";
    const char* fs = R"(#version 330 core
        uniform vec4 col;
        out vec4 color;
        void main() { color = col; })";
    prog_ = f.glCreateProgram();
    for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint sh = f.glCreateShader(type);
        f.glShaderSource(sh, 1, &src, nullptr);
        f.glCompileShader(sh);
        f.glAttachShader(prog_, sh);
        f.glDeleteShader(sh);
    }
    f.glLinkProgram(prog_);
    f.glGenVertexArrays(1, &vao_);
    f.glGenBuffers(1, &vbo_);
    f.glBindVertexArray(vao_);
    f.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    f.glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    f.glEnableVertexAttribArray(0);
    f.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    f.glBindVertexArray(0);
    f.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl_initialized = true;
}

void ColorFillRenderer::draw(double) {
    ++draws;
    if (throw_in_draw) throw std::runtime_error("test renderer failure");
    if (!hunter_cfg() || !prog_) return;
    const json& cfg = *hunter_cfg();
    const json* d = cfg::get(cfg, "display");
    if (const json* e = cfg::get(cfg, "effects"))
        if (const json* mine = cfg::get(*e, layer_name())) {
            if (const json* own = cfg::get(*mine, "display")) d = own;
            if (const json* p = cfg::get(*mine, "params")) {
                rgba[0] = float(cfg::number_at(*p, "r", rgba[0]));
                rgba[1] = float(cfg::number_at(*p, "g", rgba[1]));
                rgba[2] = float(cfg::number_at(*p, "b", rgba[2]));
                rgba[3] = float(cfg::number_at(*p, "a", rgba[3]));
            }
        }
    if (!d) return;
    const double W = overlay::WIN_WIDTH(), H = overlay::WIN_HEIGHT();
    const double w = cfg::number_at(*d, "width", 100), h = cfg::number_at(*d, "height", 100);
    const double ox = cfg::number_at(*d, "offset_x", 0), oy = cfg::number_at(*d, "offset_y", 0);
    const double left = W / 2 + ox - w / 2, bottom = oy;
    auto nx = [&](double x) { return float(x / W * 2 - 1); };
    auto ny = [&](double y) { return float(y / H * 2 - 1); };
    const float quad[8] = {nx(left), ny(bottom), nx(left + w), ny(bottom), nx(left), ny(bottom + h), nx(left + w), ny(bottom + h)};
    auto& f = gl::funcs();
    f.glUseProgram(prog_);
    f.glUniform4f(f.glGetUniformLocation(prog_, "col"), rgba[0], rgba[1], rgba[2], rgba[3]);
    f.glBindVertexArray(vao_);
    f.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    f.glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    f.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    f.glBindVertexArray(0);
    // Left behind on purpose: the frame must reset blend state and program for the next layer.
    f.glBlendFunc(GL_ONE, GL_ZERO);
}

bool ColorFillRenderer::release_gl() {
    if (!gl::has_current_context()) return true;
    auto& f = gl::funcs();
    if (prog_) f.glDeleteProgram(prog_);
    if (vao_) f.glDeleteVertexArrays(1, &vao_);
    if (vbo_) f.glDeleteBuffers(1, &vbo_);
    prog_ = vao_ = vbo_ = 0;
    return true;
}

std::vector<overlay::RendererKind> color_fill_kinds() {
    std::vector<overlay::RendererKind> kinds;
    std::set<std::string> seen;
    for (const auto& row : overlay::LAYER_MODULES()) {
        if (!seen.insert(row.cls).second) continue;
        kinds.push_back({row.cls, std::string("animations.general.") + row.unit, &overlay::make_kind<ColorFillRenderer>});
    }
    return kinds;
}

}  // namespace osbn::test

namespace osbn::test {

std::vector<overlay::RendererKind> recording_kinds() {
    std::vector<overlay::RendererKind> kinds;
    std::set<std::string> seen;
    for (const auto& row : overlay::LAYER_MODULES()) {
        if (!seen.insert(row.cls).second) continue;
        kinds.push_back({row.cls, std::string("animations.general.") + row.unit,
                         [](const anim::RendererArgs& a) -> anim::RendererPtr { return std::make_shared<RecordingRenderer>(a); }});
    }
    kinds.push_back({"TestSpellRenderer", "animations.spells.test_spell", &overlay::make_kind<TestSpellRenderer>});
    kinds.push_back({"ZetaSpellRenderer", "animations.spells.test_spell", &overlay::make_kind<TestSpellRenderer>});
    return kinds;
}

}  // namespace osbn::test
