// Start at log-on: the tray entry adds or removes the session's autostart entry.
#include "base/log.h"
#include "overlay/overlay_desk.h"
#include "platform/autostart.h"

#include <QAction>

namespace osbn::overlay {

bool OverlayDesk::_is_startup_enabled() const { return platform::autostart_entry_present(); }

void OverlayDesk::_toggle_startup(QAction* action) {
    std::string error;
    if (_is_startup_enabled()) {
        if (platform::remove_autostart_entry(&error)) {
            log("[Tray] Removed from startup");
        } else {
            log("[Tray] Startup toggle failed: " + error);
        }
    } else {
        // The program's own absolute path, never the (possibly relative) name it was started by.
        if (platform::write_autostart_entry(exe_path, &error)) {
            log("[Tray] Added to startup");
        } else {
            log("[Tray] Startup toggle failed: " + error);
        }
    }
    _update_startup_action(action);
}

void OverlayDesk::_update_startup_action(QAction* action) const {
    if (!action) return;
    action->setText(_is_startup_enabled() ? QString::fromUtf8("✓  Start at login") : QString::fromUtf8("    Start at login"));
}

}  // namespace osbn::overlay
