#include "overlay/vram.h"

#include "animations/general/gl_util.h"

namespace osbn::overlay {

VramMb get_vram_mb() {
    if (!gl::has_current_context()) return {};
    gl::Funcs& f = gl::funcs();
    gl::clear_errors();
    GLint total = 0, avail = 0;
    f.glGetIntegerv(0x9048, &total);
    if (f.glGetError() == GL_NO_ERROR) {
        f.glGetIntegerv(0x9049, &avail);
        if (f.glGetError() == GL_NO_ERROR) return {(total - avail) / 1024.0, total / 1024.0};
    }
    gl::clear_errors();
    GLint ati[4] = {0, 0, 0, 0};
    f.glGetIntegerv(0x87FB, ati);
    if (f.glGetError() == GL_NO_ERROR) return {-1.0, ati[0] / 1024.0};
    gl::clear_errors();
    return {};
}

}  // namespace osbn::overlay
