#pragma once
// Screen saver and monitor power as the X server reports them.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace osbn::platform {

// Whether a screen saver is running now (MIT-SCREEN-SAVER); nullopt when it cannot be asked.
std::optional<bool> screensaver_running();

// Monitor power states, numbered as the power-setting notification numbers them.
enum class MonitorPower : std::uint32_t { Off = 0, On = 1, Dimmed = 2 };

// The monitor's power state from DPMS: On, Dimmed (standby/suspend) or Off; nullopt when the
// server has no DPMS or it is disabled.
std::optional<MonitorPower> dpms_monitor_power();

// The monitor state carried by a power-setting record: a 16-byte setting GUID, a 32-bit data
// length, then the data, whose first 32-bit little-endian word (byte 20) is the state.
// nullopt when the record is too short to hold it.
std::optional<std::uint32_t> monitor_state_from_power_setting(const unsigned char* record, std::size_t size);

}  // namespace osbn::platform
