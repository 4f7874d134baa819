#pragma once
// What the program needs from the operating system for its own files: a private scratch folder for files the program extracts at run time.
//
// Other services live in their own headers beside this one (single_instance.h, keys.h,
// machine_identity.h, ...), so each stays small.
#include <string>

namespace osbn::platform {

// A folder only this user can read (mode 0700), created once per process under the system's
// temporary folder with a random name and removed when the process ends. For extracted files
// (sounds, narration) that must never sit under a predictable name in a shared folder.
// Returns "" when it cannot be created.
std::string private_temp_dir();

// The numeric id of the user running the program (used to make per-user names).
unsigned long user_id();

}  // namespace osbn::platform
