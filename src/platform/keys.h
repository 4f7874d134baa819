#pragma once
// System-wide key state, read whichever window has the focus (the hotkeys work while the
// overlay is click-through and never has the keyboard).
namespace osbn::platform {

enum class Key { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, MouseLeft };

// Whether `key` is held right now, or was pressed since the last call for it (a tap shorter than
// the poll interval still counts once). False when the state cannot be read (no display).
// GUI thread only.
bool key_down(Key key);

// Display name ("F10", "MouseLeft").
const char* key_name(Key key);

}  // namespace osbn::platform
