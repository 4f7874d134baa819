#include "overlay/desk_startup.h"

#include "base/log.h"
#include "overlay/desktop_colour.h"
#include "overlay/overlay_desk.h"
#include "platform/sleep_events.h"

#include <QPointer>
#include <QTimer>

#include <exception>

namespace osbn::overlay {

void connect_app_settings(OverlayDesk& desk,
                          const std::function<json(const std::string&, const json&)>& settings_get,
                          const std::function<bool(const std::string&, const json&)>& settings_set) {
    desk.hooks.settings_get = [settings_get](const std::string& key) { return settings_get(key, json()); };
    desk.hooks.settings_set = settings_set;
    DesktopColourEnv& colour = desktop_colour_env();
    colour.settings_get = desk.hooks.settings_get;
    colour.settings_set = settings_set;
}

void register_power_handling(OverlayDesk& desk) {
    try {
        desk._query_initial_display_state();
        desk._register_monitor_power_notification();
    } catch (const std::exception& e) {
        log(std::string("[Overlay] Monitor-power registration skipped: ") + e.what());
    }
    auto* sleep = new platform::SleepNotifier(&desk);
    QObject::connect(sleep, &platform::SleepNotifier::suspending, &desk, &OverlayDesk::on_suspend);
    QObject::connect(sleep, &platform::SleepNotifier::resumed, &desk, &OverlayDesk::on_resume);
    if (!sleep->start()) log("[Overlay] Sleep notifications skipped: the system bus is not reachable");
}

void schedule_first_run_welcome(OverlayDesk& desk,
                                const std::function<json(const std::string&, const json&)>& settings_get) {
    try {
        const json shown = settings_get ? settings_get("welcome_shown", false) : json(false);
        if (shown.is_boolean() && shown.get<bool>()) return;
        QPointer<OverlayDesk> guarded(&desk);
        QTimer::singleShot(2500, &desk, [guarded] {
            if (guarded) guarded->_show_first_run_welcome();
        });
    } catch (const std::exception& e) {
        log(std::string("[Welcome] first-run card skipped (non-fatal): ") + e.what());
    }
}

}  // namespace osbn::overlay
