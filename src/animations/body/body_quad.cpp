#include "animations/body/body_quad.h"

#include "animations/body/body_gl.h"
#include "animations/general/gl_util.h"

namespace osbn::body {

void build_quad(gl::VertexArray& vao, gl::Buffer& vbo, const float (&quad)[24]) {
    gl::Funcs& f = gl::funcs();
    vao = gl::VertexArray::create();
    f.glBindVertexArray(vao);
    vbo = gl::Buffer::create();
    f.glBindBuffer(GL_ARRAY_BUFFER, vbo);
    f.glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    f.glEnableVertexAttribArray(0);
    f.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
    f.glEnableVertexAttribArray(1);
    f.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    f.glBindBuffer(GL_ARRAY_BUFFER, 0);
    f.glBindVertexArray(0);
}

gl::Program build_program(const QByteArray& vert, const char* frag_name, const ProgramPrefixes& prefixes, bool validate) {
    return gl::Program::build(vert, shader_source(frag_name), prefixes, validate);
}

Vec2 idle_rot_pivot(const anim::AnimStatePtr& state, double fx, double fy, double w, double h) {
    if (state)
        if (const auto pv = state->opt_pair("body_idle_rot_pivot_px")) return *pv;
    return Vec2{fx + w * 0.5, fy + h};
}

void set_warp_uniforms(const UniformLoc& loc, GLuint tex, GLuint mask, const WarpUniforms& u) {
    gl::Funcs& f = gl::funcs();
    f.glActiveTexture(GL_TEXTURE0);
    f.glBindTexture(GL_TEXTURE_2D, tex);
    f.glActiveTexture(GL_TEXTURE1);
    f.glBindTexture(GL_TEXTURE_2D, mask);
    f.glUniform1i(loc("uTex"), 0);
    f.glUniform1i(loc("uMask"), 1);
    f.glUniform2f(loc("uViewport"), float(u.viewport_w), float(u.viewport_h));
    f.glUniform2f(loc("uPosPx"), float(u.box.fx), float(u.box.fy));
    f.glUniform2f(loc("uSizePx"), float(u.box.w), float(u.box.h));
    f.glUniform1f(loc("uIdleRotRad"), float(u.idle_rot_rad));
    f.glUniform2f(loc("uIdleRotPivotPx"), float(u.pivot[0]), float(u.pivot[1]));
    f.glUniform2f(loc("uShadowOffsetPx"), float(u.shadow_offset[0]), float(u.shadow_offset[1]));
    f.glUniform1f(loc("uBreathSigned"), float(u.breath.signed_breath));
    f.glUniform1f(loc("uAmp"), float(u.breath.amp));
    f.glUniform1f(loc("uUpperWeight"), float(u.breath.upper));
    f.glUniform1f(loc("uLRBias"), float(u.breath.lr));
}

UniformLoc program_loc(const gl::Program& program) {
    return [&program](const char* n) { return program.uniform(n); };
}

void draw_quad(GLuint vao, int units) {
    gl::Funcs& f = gl::funcs();
    f.glBindVertexArray(vao);
    f.glDrawArrays(GL_TRIANGLES, 0, 6);
    f.glBindVertexArray(0);
    for (int unit = units - 1; unit >= 0; --unit) {
        f.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        f.glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void picture_blend() {
    gl::Funcs& f = gl::funcs();
    f.glEnable(GL_BLEND);
    f.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void shadow_blend() {
    gl::Funcs& f = gl::funcs();
    f.glEnable(GL_BLEND);
    f.glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    f.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
}

void frame_blend() {
    gl::Funcs& f = gl::funcs();
    f.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    f.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace osbn::body
