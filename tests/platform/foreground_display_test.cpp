// The desktop and its panels on a real X server: a window counts as the desktop or a panel by
// the window type it declares, never by its name.
#include <gtest/gtest.h>

#include "platform/desktop_x11.h"
#include "platform/foreground.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

using namespace osbn;

namespace {

// An unmapped top-level window (or a child of `parent`) with the given window types and class.
Window make_window(Display* d, const std::vector<const char*>& types, const char* cls, Window parent = 0) {
    const Window w = XCreateSimpleWindow(d, parent ? parent : DefaultRootWindow(d), 0, 0, 40, 30, 0, 0, 0);
    if (!types.empty()) {
        std::vector<Atom> atoms;
        for (const char* t : types) atoms.push_back(XInternAtom(d, t, False));
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
    }
    XClassHint hint{const_cast<char*>(cls), const_cast<char*>(cls)};
    XSetClassHint(d, w, &hint);
    return w;
}

}  // namespace

TEST(Foreground, TheDesktopAndPanelsAreKnownByTheirWindowType) {
    Display* d = platform::desktop_display();
    ASSERT_NE(d, nullptr);
    struct Case {
        const char* what;
        std::vector<const char*> types;
        const char* cls;
        bool shell;
    } cases[] = {
        {"desktop", {"_NET_WM_WINDOW_TYPE_DESKTOP"}, "desktop_window", true},
        {"panel", {"_NET_WM_WINDOW_TYPE_DOCK"}, "panel", true},
        {"panel with a fallback type", {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_NORMAL"}, "panel", true},
        {"ordinary window", {"_NET_WM_WINDOW_TYPE_NORMAL"}, "XTerm", false},
        {"dialog", {"_NET_WM_WINDOW_TYPE_DIALOG"}, "XTerm", false},
        {"no type", {}, "XTerm", false},
    };
    std::vector<Window> made;
    for (const Case& c : cases) {
        const Window w = make_window(d, c.types, c.cls);
        made.push_back(w);
        XSync(d, False);
        EXPECT_EQ(platform::is_shell_window(w), c.shell) << c.what;
        // The focus may sit on a child without a type of its own: its window decides.
        const Window child = make_window(d, {}, "", w);
        XSync(d, False);
        EXPECT_EQ(platform::is_shell_window(child), c.shell) << c.what << " (focus child)";
    }
    EXPECT_FALSE(platform::is_shell_window(0));
    for (Window w : made) XDestroyWindow(d, w);
    XSync(d, False);
}
