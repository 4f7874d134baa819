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

void check(const char* what) {
    const unsigned e = clear_errors();
    if (e) throw GlError(std::string(what) + ": GL error " + hex4(e));
}

}  // namespace osbn::gl
