#pragma once
// GL objects that own themselves: move-only handles for textures, buffers, vertex arrays,
// framebuffers, renderbuffers, shaders and programs, and the one shader compiler of the program.
//
// A handle remembers the context it was created in. Destroying or resetting it deletes the name
// when that context (or one sharing its objects) is current; when the context lives but another
// one is current, the name waits in the context's pending list until sweep() runs with it
// current; when the context is gone (the native window was recreated, the widget went away) the
// name is only forgotten: it would name someone else's object in a new context. A handle whose
// context is gone reads as empty (id() 0), so a renderer sees "nothing built" and builds again.
//
// GUI thread only. Creating a handle needs a current context.
#include <QByteArray>
#include <QOpenGLFunctions_3_3_Core>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "animations/general/gl_util.h"

class QOpenGLContext;

namespace osbn::gl {

// The life of one context as the handles see it (shared by every handle made in it).
struct ContextLife;
using ContextLifePtr = std::shared_ptr<ContextLife>;

// The life record of the current context (nullptr without one). Connects once to the
// context's aboutToBeDestroyed, which marks every handle of that context as gone.
ContextLifePtr current_life();
// Whether `life` still has a context.
bool alive(const ContextLifePtr& life);
// Whether the objects of `life` may be touched now (its context or a sharing one is current).
bool usable(const ContextLifePtr& life);

// Deletes every name whose handle went away while its context was not current; needs that
// context current (does nothing otherwise). The hot swap's purge ends with it.
void sweep();
// Names waiting for sweep() in the current context (for tests).
size_t pending_deletes();

enum class Kind { Texture, Buffer, VertexArray, Framebuffer, Renderbuffer, Shader, Program };

// Deletes one name of `kind` in the current context; errors are read and dropped.
void delete_name(Kind kind, GLuint id);

template <Kind K>
class Name {
public:
    Name() = default;
    ~Name() { reset(); }
    Name(Name&& o) noexcept : id_(o.id_), life_(std::move(o.life_)) { o.id_ = 0; }
    Name& operator=(Name&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = o.id_;
            life_ = std::move(o.life_);
            o.id_ = 0;
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    // A new name in the current context (throws GlError without one).
    static Name create();
    // Takes over a name made in the current context by other code.
    static Name adopt(GLuint id) {
        Name n;
        n.id_ = id;
        n.life_ = id ? current_life() : nullptr;
        return n;
    }

    // The name, or 0 when empty or its context is gone.
    GLuint id() const { return id_ && alive(life_) ? id_ : 0; }
    operator GLuint() const { return id(); }
    explicit operator bool() const { return id() != 0; }

    // Deletes the name (see the header comment for a context that is not current or gone).
    void reset();
    // Hands the name out without deleting it; the handle is empty afterwards.
    GLuint release() {
        const GLuint i = id();
        id_ = 0;
        life_.reset();
        return i;
    }

private:
    GLuint id_ = 0;
    ContextLifePtr life_;
};

// Defined in gl_objects.cpp for every Kind.
void defer_delete(const ContextLifePtr& life, Kind kind, GLuint id);

template <Kind K>
void Name<K>::reset() {
    if (id_ && life_) {
        if (usable(life_))
            delete_name(K, id_);
        else if (alive(life_))
            defer_delete(life_, K, id_);
    }
    id_ = 0;
    life_.reset();
}

using Texture = Name<Kind::Texture>;
using Buffer = Name<Kind::Buffer>;
using VertexArray = Name<Kind::VertexArray>;
using Framebuffer = Name<Kind::Framebuffer>;
using Renderbuffer = Name<Kind::Renderbuffer>;
using Shader = Name<Kind::Shader>;
using ProgramName = Name<Kind::Program>;

// Shader and link errors carry the driver's log after the caller's prefix.
struct ShaderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text of a shader in the program's resources (":/..."); throws ShaderError when missing.
QByteArray shader_source(const QString& resource_path);

// Compiles one stage; throws ShaderError(prefix + driver log) and leaves nothing behind.
Shader compile_shader(GLenum type, const QByteArray& src, std::string_view prefix);
// Links the two stages (and with `validate` validates against the current state); the stages
// are deleted either way. Throws ShaderError(prefix + driver log).
ProgramName link_program(Shader vs, Shader fs, std::string_view prefix, bool validate);

// A linked program with its uniform locations, looked up once per name and kept.
class Program {
public:
    struct Prefixes {
        std::string_view vertex, fragment, link;
    };
    Program() = default;
    // Builds from shader texts; throws ShaderError with the prefix of the failing step.
    static Program build(const QByteArray& vert, const QByteArray& frag, const Prefixes& prefixes, bool validate);

    GLuint id() const { return name_.id(); }
    operator GLuint() const { return id(); }
    explicit operator bool() const { return id() != 0; }
    void reset() {
        name_.reset();
        uniforms_.clear();
    }
    // The location of `name` (-1 when the program does not use it or is empty).
    GLint uniform(const char* name) const;
    // Looks these names up now, so the draw finds them in the table.
    void cache_uniforms(std::initializer_list<const char*> names) const;

private:
    ProgramName name_;
    mutable std::unordered_map<std::string, GLint> uniforms_;
    mutable GLuint uniforms_of_ = 0;
};

}  // namespace osbn::gl
