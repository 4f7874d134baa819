#include "platform/keys.h"

#include "platform/desktop_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <array>
#include <string>

namespace osbn::platform {

namespace {

Display* display() { return desktop_display(); }

KeySym keysym_of(Key key) {
    switch (key) {
        case Key::F1: return XK_F1;
        case Key::F2: return XK_F2;
        case Key::F3: return XK_F3;
        case Key::F4: return XK_F4;
        case Key::F5: return XK_F5;
        case Key::F6: return XK_F6;
        case Key::F7: return XK_F7;
        case Key::F8: return XK_F8;
        case Key::F9: return XK_F9;
        case Key::F10: return XK_F10;
        case Key::F11: return XK_F11;
        case Key::F12: return XK_F12;
        case Key::MouseLeft: return NoSymbol;
    }
    return NoSymbol;
}

// A tap shorter than the poll interval (a fast keyboard, a key sent by a tool) falls between two
// reads of the key map. Raw key presses, which the server reports to any client that asks for them
// on the root window without taking the keyboard from anyone, are remembered here until that key
// is next read.
class PressLatch {
public:
    PressLatch() {
        Display* shared = display();
        if (!shared) return;
        const std::string name = DisplayString(shared);
        d_ = XOpenDisplay(name.c_str());
        if (!d_) return;
        int event = 0, error = 0;
        int major = 2, minor = 0;
        if (!XQueryExtension(d_, "XInputExtension", &opcode_, &event, &error) ||
            XIQueryVersion(d_, &major, &minor) != Success) {
            XCloseDisplay(d_);
            d_ = nullptr;
            return;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
        XISelectEvents(d_, DefaultRootWindow(d_), &mask, 1);
        XFlush(d_);
    }
    ~PressLatch() {
        if (d_) XCloseDisplay(d_);
    }
    PressLatch(const PressLatch&) = delete;
    PressLatch& operator=(const PressLatch&) = delete;

    // Whether `code` was pressed since its last call (the flag is cleared).
    bool take(KeyCode code) {
        drain();
        const bool was = pressed_[code];
        pressed_[code] = false;
        return was;
    }

private:
    void drain() {
        if (!d_) return;
        while (XPending(d_) > 0) {
            XEvent e;
            XNextEvent(d_, &e);
            XGenericEventCookie* cookie = &e.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(d_, cookie)) continue;
            if (cookie->evtype == XI_RawKeyPress) {
                const int detail = static_cast<const XIRawEvent*>(cookie->data)->detail;
                if (detail >= 0 && detail < int(pressed_.size())) pressed_[size_t(detail)] = true;
            }
            XFreeEventData(d_, cookie);
        }
    }

    Display* d_ = nullptr;
    int opcode_ = 0;
    std::array<bool, 256> pressed_{};
};

PressLatch& press_latch() {
    static PressLatch latch;
    return latch;
}

}  // namespace

bool key_down(Key key) {
    Display* dpy = display();
    if (!dpy) return false;
    if (key == Key::MouseLeft) {
        Window root_ret, child_ret;
        int rx, ry, wx, wy;
        unsigned int mask = 0;
        if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root_ret, &child_ret, &rx, &ry, &wx, &wy, &mask))
            return false;
        return (mask & Button1Mask) != 0;
    }
    const KeyCode code = XKeysymToKeycode(dpy, keysym_of(key));
    if (code == 0) return false;
    std::array<char, 32> keys{};
    XQueryKeymap(dpy, keys.data());
    const bool held = (static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1;
    // Read the latch every time, so a press already seen as held is not reported again later.
    const bool tapped = press_latch().take(code);
    return held || tapped;
}

const char* key_name(Key key) {
    static const char* const names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7",
                                        "F8", "F9", "F10", "F11", "F12", "MouseLeft"};
    return names[static_cast<int>(key)];
}

}  // namespace osbn::platform
