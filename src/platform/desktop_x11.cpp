#include "platform/desktop_x11.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace osbn::platform {

Display* desktop_display() {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>()) {
            if (Display* d = x11->display()) return d;
        }
    }
    // Not on xcb: keep one private connection for the life of the process. Errors about
    // windows that vanished meanwhile are answers, not reasons to end the program.
    static Display* own = [] {
        Display* d = XOpenDisplay(nullptr);
        if (d) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return d;
    }();
    return own;
}

unsigned long desktop_atom(const char* name) {
    Display* d = desktop_display();
    return d ? XInternAtom(d, name, False) : 0;
}

}  // namespace osbn::platform
