#pragma once
// Whether the primary mouse button is physically held, as the X server sees it (independent of
// the button state Qt last reported, which a popup that swallowed a release can leave stale).
#include <optional>

namespace osbn::platform {

// nullopt when the server cannot be asked. With swapped buttons the primary button is the
// physical right one (the server reports logical buttons).
std::optional<bool> primary_button_down();

}  // namespace osbn::platform
