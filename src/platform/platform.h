#pragma once
// Services the program needs from the operating system, behind one small interface so the
// rest of the code never calls a window system or OS API directly.
#include <string>

namespace osbn::platform {

// Folder for the user's mutable data (parent of the program's own "Ostrebane" folder).
std::string user_data_parent();

}  // namespace osbn::platform
