#include "animations/general/gl_util.h"

#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>

#include <cstdio>

namespace osbn::gl {

bool has_current_context() { return QOpenGLContext::currentContext() != nullptr; }

Funcs& funcs() {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx) throw GlError("no current GL context");
    auto* f = QOpenGLVersionFunctionsFactory::get<Funcs>(ctx);
    if (!f) throw GlError("GL context offers no 3.3 core functions");
    return *f;
}

std::string hex4(unsigned v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

unsigned clear_errors() {
    if (!has_current_context()) return 0;
    Funcs& f = funcs();
    unsigned first = 0;
    for (int i = 0; i < 32; ++i) {  // bounded: a lost context may report errors forever
        const unsigned e = f.glGetError();
        if (e == GL_NO_ERROR) break;
        if (!first) first = e;
    }
    return first;
}

std::string frame_state_deviation() {
    Funcs& f = funcs();
    std::string out;
    auto note = [&](const std::string& what) { out += (out.empty() ? "" : ", ") + what; };
    auto get = [&](GLenum e) {
        GLint v = 0;
        f.glGetIntegerv(e, &v);
        return v;
    };
    if (!f.glIsEnabled(GL_BLEND)) note("blending off");
    if (get(GL_BLEND_SRC_RGB) != GL_SRC_ALPHA || get(GL_BLEND_DST_RGB) != GL_ONE_MINUS_SRC_ALPHA ||
        get(GL_BLEND_SRC_ALPHA) != GL_SRC_ALPHA || get(GL_BLEND_DST_ALPHA) != GL_ONE_MINUS_SRC_ALPHA)
        note("blend function");
    if (get(GL_BLEND_EQUATION_RGB) != GL_FUNC_ADD || get(GL_BLEND_EQUATION_ALPHA) != GL_FUNC_ADD) note("blend equation");
    if (get(GL_CURRENT_PROGRAM) != 0) note("program " + std::to_string(get(GL_CURRENT_PROGRAM)));
    if (get(GL_VERTEX_ARRAY_BINDING) != 0) note("vertex array " + std::to_string(get(GL_VERTEX_ARRAY_BINDING)));
    const GLint active = get(GL_ACTIVE_TEXTURE);
    for (int unit = 0; unit < 4; ++unit) {
        f.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        if (const GLint tex = get(GL_TEXTURE_BINDING_2D))
            note("texture " + std::to_string(tex) + " on unit " + std::to_string(unit));
    }
    f.glActiveTexture(GLenum(active));
    if (active != GL_TEXTURE0) note("active texture unit " + std::to_string(active - GL_TEXTURE0));
    clear_errors();
    return out;
}

void check(const char* what) {
    const unsigned e = clear_errors();
    if (e) throw GlError(std::string(what) + ": GL error " + hex4(e));
}

}  // namespace osbn::gl
