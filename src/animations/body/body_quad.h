#pragma once
// The draw plumbing the two body layers (body and feet) share: their unit quad, their programs,
// the uniforms of the breath-warp shaders, and the blend states of a picture and of a shadow.
//
// GUI thread only, with the overlay's context current.
#include <QByteArray>
#include <QOpenGLFunctions_3_3_Core>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "animations/general/anim_state.h"
#include "animations/general/gl_objects.h"
#include "animations/body/body_motion.h"
#include "animations/body/feet_geometry.h"

namespace osbn::body {

using anim::Vec2;

// Builds a VAO and a buffer for six vertices of (x, y, u, v), attributes 0 and 1.
void build_quad(gl::VertexArray& vao, gl::Buffer& vbo, const float (&quad)[24]);

// The vertex text with the family's fragment shader `frag_name`, compiled and linked; errors
// carry the given prefixes and leave nothing behind.
using ProgramPrefixes = gl::Program::Prefixes;
gl::Program build_program(const QByteArray& vert, const char* frag_name, const ProgramPrefixes& prefixes, bool validate);

// Where the idle rock turns: the published pivot, else the bottom centre of the box.
Vec2 idle_rot_pivot(const anim::AnimStatePtr& state, double fx, double fy, double w, double h);

// The uniforms every breath-warp shader reads.
struct WarpUniforms {
    double viewport_w = 0, viewport_h = 0;
    Box box;  // where the quad lands, pixels
    double idle_rot_rad = 0;
    Vec2 pivot{0, 0};
    Vec2 shadow_offset{0, 0};
    BreathUniforms breath;
};
using UniformLoc = std::function<GLint(const char*)>;
// The locations the program keeps.
UniformLoc program_loc(const gl::Program& program);
// With the program in use: the picture on unit 0 and the mask on unit 1 (uTex, uMask) and the
// warp uniforms.
void set_warp_uniforms(const UniformLoc& loc, GLuint tex, GLuint mask, const WarpUniforms& u);
// Draws the quad, then unbinds texture units `units`-1 ... 0 (unit 0 left active).
void draw_quad(GLuint vao, int units);

// A picture blends over what is there, its alpha accumulating as coverage.
void picture_blend();
// A shadow darkens the colour and keeps the larger alpha.
void shadow_blend();
// The frame's blending: additive equation, source alpha over.
void frame_blend();

}  // namespace osbn::body
