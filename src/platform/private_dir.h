#pragma once
// Per-user private folder for files the program writes at run time and that no other user may
// read or plant (audio worker log and process-id registry, sounds extracted from the packs).
#include <string>

namespace osbn::platform {

// "$XDG_RUNTIME_DIR/ostrebane" when XDG_RUNTIME_DIR names an absolute folder, otherwise
// "$XDG_CACHE_HOME/ostrebane", otherwise "$HOME/.cache/ostrebane". Created with mode 0700 when
// missing; an existing one must be a real folder (not a link) owned by this user, and is set to
// 0700. Empty when no such folder can be had. Reads the environment on every call (cheap), so
// a worker process started with the same environment derives the same folder.
std::string private_dir();

// private_dir() joined with `sub` (one or more plain components), created 0700 with its parents.
// Empty when it cannot be had.
std::string private_subdir(const std::string& sub);

}  // namespace osbn::platform
