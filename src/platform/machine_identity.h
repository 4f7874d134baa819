#pragma once
// Stable identifiers of this machine, for the device identity the game server knows us by.
#include <string>

namespace osbn::platform {

// The operating system's machine id (/etc/machine-id, or D-Bus's copy); "" when unreadable.
std::string machine_guid();
// The firmware's system serial number; "" when not readable (it usually needs root) or blank.
std::string firmware_serial();

}  // namespace osbn::platform
