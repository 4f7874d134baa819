#include "platform/foreground.h"

#include "platform/desktop_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace osbn::platform {
namespace {

// Reads a 32-bit-format property as a list of longs.
std::vector<long> long_property(Display* d, Window w, const char* name, Atom type) {
    std::vector<long> out;
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, type, &actual, &format, &n,
                           &after, &data) == Success &&
        data) {
        if (format == 32) {
            auto* values = reinterpret_cast<long*>(data);
            out.assign(values, values + n);
        }
        XFree(data);
    }
    return out;
}

Window parent_of(Display* d, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    return parent == root ? 0 : parent;
}

}  // namespace

std::optional<unsigned long> foreground_window() {
    Display* d = desktop_display();
    if (!d) return std::nullopt;
    Window root = DefaultRootWindow(d);
    auto active = long_property(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active.empty()) return static_cast<unsigned long>(active[0]);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root) return 0UL;
    return static_cast<unsigned long>(focus);
}

bool is_shell_window(unsigned long window) {
    Display* d = desktop_display();
    if (!d || window == 0) return false;
    const Atom desktop = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    // The focus may sit on a child of the client window: the nearest window that declares a type
    // decides.
    for (Window w = window; w != 0; w = parent_of(d, w)) {
        const std::vector<long> types = long_property(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        if (types.empty()) continue;
        for (long t : types) {
            if (static_cast<Atom>(t) == desktop || static_cast<Atom>(t) == dock) return true;
        }
        return false;
    }
    return false;
}

std::optional<QRect> window_frame_rect(unsigned long window) {
    Display* d = desktop_display();
    if (!d || window == 0) return std::nullopt;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, window, &attrs)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d, window, attrs.root, 0, 0, &x, &y, &child)) return std::nullopt;
    QRect r(x, y, attrs.width, attrs.height);
    auto ext = long_property(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (ext.size() == 4) r.adjust(-int(ext[0]), -int(ext[2]), int(ext[1]), int(ext[3]));
    return r;
}

}  // namespace osbn::platform
