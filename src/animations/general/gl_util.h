#pragma once
// GL access for the layer renderers and the overlay: the 3.3 core functions of the current
// context, and the error-flag check that turns a GL error left by a call into a failure of
// that call (the caller's guard decides what follows).
#include <QOpenGLFunctions_3_3_Core>

#include <stdexcept>
#include <string>

namespace osbn::gl {

using Funcs = QOpenGLFunctions_3_3_Core;

struct GlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The functions of the current context; throws GlError when no context is current or it
// offers no 3.3 core functions.
Funcs& funcs();
// Whether a GL context is current on this thread.
bool has_current_context();

// Reads the error flag (all pending errors); throws GlError("<what>: GL error 0x0502") if set.
void check(const char* what);
// Reads and drops every pending error; returns the first one (0 when none).
unsigned clear_errors();

// What a layer left different from the state the frame expects after it: blend enabled with
// SRC_ALPHA, ONE_MINUS_SRC_ALPHA (colour and alpha) and FUNC_ADD, no program, no vertex array,
// texture unit 0 active and no 2D texture on units 0 to 3. Empty when all is as expected.
// Reads GL state, so it is for debug builds and tests, not for every frame of a release build.
std::string frame_state_deviation();

// "0x0502" style hex with at least four upper-case digits.
std::string hex4(unsigned v);

}  // namespace osbn::gl
