// Process entry and the start-up sequence.
//
// main() is a plain list of steps in their binding order. A step whose subsystem is not built
// yet is simply absent; each area adds its own step as a small function here, in its place.
#include <QApplication>

#include <memory>

#include "program/active_character.h"
#include "base/app_settings.h"
#include "base/crash.h"
#include "base/environment.h"
#include "base/form_cache.h"
#include "program/hotkeys.h"
#include "base/log.h"
#include "base/paths.h"
#include "assets/core_path.h"
#include "assets/pak_loader.h"
#include "audio/audio_worker.h"
#include "audio/gear_sound_player.h"
#include "audio/sound_effects.h"
#include "character/settings_store.h"
#include "overlay/canvas.h"
#include "overlay/host_parts.h"
#include "overlay/desk_startup.h"
#include "overlay/overlay_desk.h"
#include "overlay/overlay_host.h"
#include "base/save_file.h"
#include "platform/process_life.h"
#include "platform/single_instance.h"

namespace {

// Console filter (the log module's stdout wrapper and ring) and the crash hooks.
void install_console_and_crash_hooks() {
    osbn::install_qt_message_handler();
    osbn::install_crash_hooks();
}

// The process-wide globals, fixed before any window exists: user-data folder (and the app-wide
// settings store pointed at it before anything reads it), active character, boot form.
void resolve_process_globals() {
    const std::string user_data = osbn::paths::user_data_dir();
    osbn::app_settings::set_user_data_dir(user_data);
    osbn::paths::set_active_char(osbn::get_last_active_char());
    const std::string char_id = osbn::paths::active_char();
    osbn::paths::set_active_form(
        osbn::resolve_boot_form(osbn::forced_form_env(), char_id, osbn::load_form_cache()));
}

// Saves cut short by a kill leave their temporary files beside the user's files (and the
// character's files): they are removed once this instance owns the user-data folder.
void remove_unfinished_saves() {
    for (const auto& [dir, depth] : {std::pair{osbn::paths::user_data_dir(), 3}, std::pair{osbn::paths::int_char_dir(), 2}})
        for (const std::string& p : osbn::remove_unfinished_saves(dir, depth))
            osbn::log("[Settings] Removed an unfinished save: " + p);
}

// Device pixels are canvas pixels: Qt's high-DPI scaling stays off for the whole process.
void disable_high_dpi_scaling() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }

// The developer keys whose actions exist; the others stay unpolled until their areas add them.
osbn::DevKeyActions dev_key_actions() {
    osbn::DevKeyActions keys;
    keys.f8 = [] { osbn::SoundManager::reload_worker("F8-hotkey"); };
    return keys;
}

// The hotkey timer: F10 first, then the developer keys, then per-tick callbacks that the overlay
// host adds (spell-fragment auto-trigger, wander tick).
std::unique_ptr<osbn::HotkeyTimer> start_hotkey_timer() {
    auto hotkeys = std::make_unique<osbn::HotkeyTimer>();
    hotkeys->add_dev_key_pollers(osbn::dev_capture_keys(), dev_key_actions());
    hotkeys->start();
    return hotkeys;
}

// Runs when the boot fade-in ends: the overlay always starts click-through, never in move mode.
// Errors are not caught here: they go to the uncaught-error handler.
void install_startup_mode_hook(osbn::overlay::OverlayHost& host) {
    host._apply_startup_mode = [&host] {
        const bool wallpaper = host.desk && host.desk->wallpaper_mode.value_or(false);
        osbn::log(std::string("[Overlay] Startup: ") + (wallpaper ? "wallpaper / click-through" : "click-through (not F10)") +
                  " mode");
        if (!host.click_through_mode()) {
            osbn::log("[Overlay] Startup: was in F10 unexpectedly — switching to click-through");
            host.toggle_mode();
        }
    };
}

// The player state the host starts with. Until the boot check-in exists, the form is the boot
// form (OSBN_FORCE_FORM or the form cache), so a character with forms starts in its own
// definition, textures and form-cache entry.
osbn::overlay::PlayerInit boot_player_state() {
    osbn::overlay::PlayerInit init;
    const std::string form = osbn::paths::active_form();
    if (!form.empty()) init.form = form;
    return init;
}

// The overlay's desktop side: the app-wide settings store (the host wires the sound manager).
void wire_desktop_side(osbn::overlay::OverlayDesk& desk) {
    osbn::overlay::connect_app_settings(desk, osbn::app_settings::get, osbn::app_settings::set);
}

}  // namespace

int main(int argc, char** argv) {
    // 1. "--audio-worker": this process is the audio worker, before anything below is set up.
    osbn::audio_worker::run_if_requested(argc, argv);  // the audio worker never gets past here

    const osbn::CommandLine cli = osbn::parse_command_line(argc, argv);

    // 2. Console filter, log ring, crash hooks.
    install_console_and_crash_hooks();
    resolve_process_globals();

    // 3. High-DPI handling.
    disable_high_dpi_scaling();

    // 4. One instance per user.
    osbn::platform::SingleInstance instance;
    if (!instance.acquire()) {
        osbn::log("[Overlay] Already running. Exiting.");
        return 0;
    }
    remove_unfinished_saves();
    // This is the only instance now: an audio worker still registered belongs to a run that
    // was killed, and would go on playing its loops next to ours.
    osbn::SoundManager::end_orphaned_workers();

    // 5. The Qt application.
    osbn::CrashGuardedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    instance.listen();
    // No audio worker outlives the program.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { osbn::SoundManager::shutdown_worker(); });
    osbn::overlay::host_parts().shutdown_audio_worker = [] { osbn::SoundManager::shutdown_worker(); };
    // The ARMORY's equip sounds play through the sound manager.
    osbn::install_gear_sound_player();

    // 5b. The asset packs are found and indexed once, here: this fixes pack or development
    //     mode for the whole run.
    osbn::pak::init();

    // 6. Launcher (unless cli.autostart), 7. boot check-in: added by their areas.
    (void)cli;

    // 8. A usable settings file for the active character before anything reads it.
    osbn::character::_ensure_default_settings();

    // 9. The overlay host: canvas from the character's definition, built hidden, shown
    // transparent. (Tray: added by its area.) 10. Power notifications: added by their area.
    osbn::overlay::load_canvas_from_core(osbn::core_json_path());
    osbn::overlay::OverlayHost host{boot_player_state()};
    // Logout, `systemctl --user stop`, kill and Ctrl+C end the program the way EXIT APP does,
    // so the lock, the socket and the audio worker go with it.
    osbn::platform::TerminationRequests termination;
    bool terminated = false;
    QObject::connect(&termination, &osbn::platform::TerminationRequests::requested, &host,
                     [&host, &terminated](int signal_number) {
                         osbn::log(std::string("[Overlay] ") + osbn::platform::TerminationRequests::name(signal_number) +
                                   " received: closing");
                         terminated = true;
                         host.close_now();
                     });
    host.setWindowOpacity(0.0);
    host.show();
    host._setup_tray();
    // 13. (stored early) The start-up-mode hook is in place before anything can spin a nested
    // event loop and end the boot ramp.
    install_startup_mode_hook(host);
    wire_desktop_side(*host.desk);
    osbn::overlay::register_power_handling(*host.desk);

    // 11. Hotkey timer (the summon timer follows it once its area exists).
    const std::unique_ptr<osbn::HotkeyTimer> hotkeys = start_hotkey_timer();
    QObject::connect(hotkeys.get(), &osbn::HotkeyTimer::f10_pressed, &host, &osbn::overlay::OverlayHost::request_toggle);
    host.desk->hooks.hotkey_timer = hotkeys->timer();

    // 12. The first live configuration and the boot fade-in.
    host._initial_boot = false;
    host.load_hunter_json();
    host._do_boot_fadein();

    // 14. Update check: added by its area.

    // 15. The first-run welcome card, once per process, unless the user dismissed it for good.
    osbn::overlay::schedule_first_run_welcome(*host.desk, osbn::app_settings::get);

    // 16. Event loop (unless a termination request already closed the host during start-up,
    // when there was no loop yet to end).
    if (terminated) return 0;
    return app.exec();
}
