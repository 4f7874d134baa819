#include <QApplication>

#include "app/log.h"
#include "assets/core_path.h"
#include "audio/audio_worker.h"
#include "character/settings_store.h"
#include "overlay/canvas.h"
#include "overlay/overlay_host.h"

int main(int argc, char** argv) {
    osbn::audio_worker::run_if_requested(argc, argv);  // the audio worker never gets past here
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    osbn::install_qt_message_handler();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    osbn::log("[Overlay] Starting.");

    // A usable settings file for the active character before anything reads it.
    osbn::character::_ensure_default_settings();

    // The overlay host: canvas from the character's definition, built hidden, shown transparent,
    // then the first live configuration and the boot fade-in.
    osbn::overlay::load_canvas_from_core(osbn::core_json_path());
    osbn::overlay::OverlayHost host{osbn::overlay::PlayerInit{}};
    host.setWindowOpacity(0.0);
    host.show();
    host._initial_boot = false;
    host.load_hunter_json();
    host._do_boot_fadein();
    return app.exec();
}
