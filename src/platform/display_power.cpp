#include "platform/display_power.h"

#include "platform/desktop_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace osbn::platform {

std::optional<bool> screensaver_running() {
    Display* d = desktop_display();
    if (!d) return std::nullopt;
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(d, &event_base, &error_base)) return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return std::nullopt;
    std::optional<bool> out;
    if (XScreenSaverQueryInfo(d, DefaultRootWindow(d), info)) out = info->state == ScreenSaverOn;
    XFree(info);
    return out;
}

std::optional<MonitorPower> dpms_monitor_power() {
    Display* d = desktop_display();
    if (!d) return std::nullopt;
    int event_base = 0, error_base = 0;
    if (!DPMSQueryExtension(d, &event_base, &error_base) || !DPMSCapable(d)) return std::nullopt;
    CARD16 level = 0;
    BOOL enabled = False;
    if (!DPMSInfo(d, &level, &enabled) || !enabled) return std::nullopt;
    switch (level) {
        case DPMSModeOn: return MonitorPower::On;
        case DPMSModeStandby:
        case DPMSModeSuspend: return MonitorPower::Dimmed;
        default: return MonitorPower::Off;
    }
}

std::optional<std::uint32_t> monitor_state_from_power_setting(const unsigned char* record, std::size_t size) {
    if (!record || size < 24) return std::nullopt;
    return std::uint32_t(record[20]) | (std::uint32_t(record[21]) << 8) | (std::uint32_t(record[22]) << 16) |
           (std::uint32_t(record[23]) << 24);
}

}  // namespace osbn::platform
