#include "platform/stacking.h"

#include "platform/desktop_x11.h"

#include <X11/Xlib.h>

namespace osbn::platform {
namespace {

constexpr long NET_WM_STATE_REMOVE = 0;
constexpr long NET_WM_STATE_ADD = 1;

void send_state(Display* d, Window w, long action, const char* state) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = action;
    ev.xclient.data.l[1] = static_cast<long>(XInternAtom(d, state, False));
    ev.xclient.data.l[2] = 0;
    ev.xclient.data.l[3] = 1;  // source: application
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

bool window_exists(Display* d, Window w) {
    XWindowAttributes attrs;
    return XGetWindowAttributes(d, w, &attrs) != 0;
}

}  // namespace

bool raise_topmost(unsigned long window) {
    Display* d = desktop_display();
    if (!d || window == 0 || !window_exists(d, window)) return false;
    send_state(d, window, NET_WM_STATE_REMOVE, "_NET_WM_STATE_BELOW");
    send_state(d, window, NET_WM_STATE_ADD, "_NET_WM_STATE_ABOVE");
    XRaiseWindow(d, window);
    XFlush(d);
    return true;
}

bool lower_to_bottom(unsigned long window) {
    Display* d = desktop_display();
    if (!d || window == 0 || !window_exists(d, window)) return false;
    send_state(d, window, NET_WM_STATE_REMOVE, "_NET_WM_STATE_ABOVE");
    send_state(d, window, NET_WM_STATE_ADD, "_NET_WM_STATE_BELOW");
    XLowerWindow(d, window);
    XFlush(d);
    return true;
}

}  // namespace osbn::platform
