#pragma once
// The input region of a top-level window (X shape extension, input kind): pointer events land on
// the window only inside it and pass to whatever lies beneath elsewhere. The picture is unchanged.
#include <QRegion>

#include <optional>

namespace osbn::platform {

// Sets the input region, in the window's own coordinates (an empty region takes no input).
bool set_input_region(unsigned long window, const QRegion& region);
// Gives the window back its whole area as input region.
bool reset_input_region(unsigned long window);
// The window's current input region as the server holds it (for checks); nullopt on failure.
std::optional<QRegion> input_region(unsigned long window);

}  // namespace osbn::platform
