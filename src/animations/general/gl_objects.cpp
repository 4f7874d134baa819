#include "animations/general/gl_objects.h"

#include <QFile>
#include <QObject>
#include <QOpenGLContext>
#include <QPointer>

#include <unordered_map>
#include <utility>
#include <vector>

namespace osbn::gl {

struct ContextLife {
    QPointer<QOpenGLContext> ctx;
    bool alive = true;
    std::vector<std::pair<Kind, GLuint>> pending;
};

namespace {

std::unordered_map<QOpenGLContext*, ContextLifePtr>& lives() {
    static std::unordered_map<QOpenGLContext*, ContextLifePtr> m;
    return m;
}

std::string driver_log(Funcs& f, GLuint obj, bool program) {
    GLint len = 0;
    if (program)
        f.glGetProgramiv(obj, GL_INFO_LOG_LENGTH, &len);
    else
        f.glGetShaderiv(obj, GL_INFO_LOG_LENGTH, &len);
    if (len <= 0) return {};
    QByteArray buf(len, '\0');
    if (program)
        f.glGetProgramInfoLog(obj, len, nullptr, buf.data());
    else
        f.glGetShaderInfoLog(obj, len, nullptr, buf.data());
    return QString::fromUtf8(buf.constData()).toStdString();
}

}  // namespace

ContextLifePtr current_life() {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx) return nullptr;
    auto& m = lives();
    auto it = m.find(ctx);
    // A record whose context died but whose address came back for a new context is replaced.
    if (it != m.end() && it->second->alive && it->second->ctx == ctx) return it->second;
    auto life = std::make_shared<ContextLife>();
    life->ctx = ctx;
    m[ctx] = life;
    // Context loss is handled here once for every handle: the names of a context that goes away
    // are forgotten, never deleted or bound on whatever context comes next.
    QObject::connect(ctx, &QOpenGLContext::aboutToBeDestroyed, ctx, [ctx, weak = std::weak_ptr<ContextLife>(life)] {
        if (auto l = weak.lock()) {
            l->alive = false;
            l->pending.clear();
        }
        auto& all = lives();
        auto found = all.find(ctx);
        if (found != all.end() && found->second == weak.lock()) all.erase(found);
    }, Qt::DirectConnection);
    return life;
}

bool alive(const ContextLifePtr& life) { return life && life->alive && life->ctx; }

bool usable(const ContextLifePtr& life) {
    if (!alive(life)) return false;
    QOpenGLContext* cur = QOpenGLContext::currentContext();
    if (!cur) return false;
    return cur == life->ctx || QOpenGLContext::areSharing(cur, life->ctx);
}

void delete_name(Kind kind, GLuint id) {
    if (!id || !has_current_context()) return;
    try {
        Funcs& f = funcs();
        switch (kind) {
            case Kind::Texture: f.glDeleteTextures(1, &id); break;
            case Kind::Buffer: f.glDeleteBuffers(1, &id); break;
            case Kind::VertexArray: f.glDeleteVertexArrays(1, &id); break;
            case Kind::Framebuffer: f.glDeleteFramebuffers(1, &id); break;
            case Kind::Renderbuffer: f.glDeleteRenderbuffers(1, &id); break;
            case Kind::Shader: f.glDeleteShader(id); break;
            case Kind::Program: f.glDeleteProgram(id); break;
        }
        clear_errors();
    } catch (...) {
        // Teardown never stops on a driver complaint.
    }
}

void defer_delete(const ContextLifePtr& life, Kind kind, GLuint id) {
    if (alive(life)) life->pending.emplace_back(kind, id);
}

void sweep() {
    const ContextLifePtr life = current_life();
    if (!life) return;
    auto pending = std::move(life->pending);
    life->pending.clear();
    for (const auto& [kind, id] : pending) delete_name(kind, id);
}

size_t pending_deletes() {
    const ContextLifePtr life = current_life();
    return life ? life->pending.size() : 0;
}

template <Kind K>
Name<K> Name<K>::create() {
    Funcs& f = funcs();
    GLuint id = 0;
    switch (K) {
        case Kind::Texture: f.glGenTextures(1, &id); break;
        case Kind::Buffer: f.glGenBuffers(1, &id); break;
        case Kind::VertexArray: f.glGenVertexArrays(1, &id); break;
        case Kind::Framebuffer: f.glGenFramebuffers(1, &id); break;
        case Kind::Renderbuffer: f.glGenRenderbuffers(1, &id); break;
        case Kind::Program: id = f.glCreateProgram(); break;
        case Kind::Shader: throw GlError("a shader is made by compile_shader");
    }
    if (!id) throw GlError("the driver gave no name");
    return adopt(id);
}

template class Name<Kind::Texture>;
template class Name<Kind::Buffer>;
template class Name<Kind::VertexArray>;
template class Name<Kind::Framebuffer>;
template class Name<Kind::Renderbuffer>;
template class Name<Kind::Shader>;
template class Name<Kind::Program>;

QByteArray shader_source(const QString& resource_path) {
    QFile file(resource_path);
    if (!file.open(QIODevice::ReadOnly))
        throw ShaderError("shader resource missing: " + QString(resource_path).remove(0, resource_path.lastIndexOf('/') + 1).toStdString());
    return file.readAll();
}

Shader compile_shader(GLenum type, const QByteArray& src, std::string_view prefix) {
    Funcs& f = funcs();
    Shader sh = Shader::adopt(f.glCreateShader(type));
    const char* text = src.constData();
    const GLint len = GLint(src.size());
    f.glShaderSource(sh.id(), 1, &text, &len);
    f.glCompileShader(sh.id());
    GLint ok = 0;
    f.glGetShaderiv(sh.id(), GL_COMPILE_STATUS, &ok);
    if (ok) return sh;
    throw ShaderError(std::string(prefix) + driver_log(f, sh.id(), false));
}

ProgramName link_program(Shader vs, Shader fs, std::string_view prefix, bool validate) {
    Funcs& f = funcs();
    ProgramName prog = ProgramName::create();
    f.glAttachShader(prog.id(), vs.id());
    f.glAttachShader(prog.id(), fs.id());
    f.glLinkProgram(prog.id());
    GLint linked = 0, valid = 1;
    f.glGetProgramiv(prog.id(), GL_LINK_STATUS, &linked);
    if (linked && validate) {
        f.glValidateProgram(prog.id());
        f.glGetProgramiv(prog.id(), GL_VALIDATE_STATUS, &valid);
    }
    if (!linked || !valid) throw ShaderError(std::string(prefix) + driver_log(f, prog.id(), true));
    return prog;  // the stages go with vs and fs; the program keeps what it needs
}

Program Program::build(const QByteArray& vert, const QByteArray& frag, const Prefixes& prefixes, bool validate) {
    Shader vs = compile_shader(GL_VERTEX_SHADER, vert, prefixes.vertex);
    Shader fs = compile_shader(GL_FRAGMENT_SHADER, frag, prefixes.fragment);
    Program p;
    p.name_ = link_program(std::move(vs), std::move(fs), prefixes.link, validate);
    return p;
}

GLint Program::uniform(const char* name) const {
    const GLuint prog = id();
    if (uniforms_of_ != prog) {
        uniforms_.clear();
        uniforms_of_ = prog;
    }
    if (!prog) return -1;
    const auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint loc = funcs().glGetUniformLocation(prog, name);
    uniforms_.emplace(name, loc);
    return loc;
}

void Program::cache_uniforms(std::initializer_list<const char*> names) const {
    for (const char* n : names) uniform(n);
}

}  // namespace osbn::gl
