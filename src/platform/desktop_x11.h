#pragma once
// The X display the desktop services talk to: Qt's own connection when the program runs on
// xcb, otherwise a private connection to $DISPLAY (offscreen tests), or none at all.
typedef struct _XDisplay Display;

namespace osbn::platform {

// Null when no X server can be reached.
Display* desktop_display();

// Interns an atom on the desktop display (0 without a display).
unsigned long desktop_atom(const char* name);

}  // namespace osbn::platform
