#include <QApplication>

#include "app/log.h"
#include "audio/audio_worker.h"

int main(int argc, char** argv) {
    osbn::audio_worker::run_if_requested(argc, argv);  // the audio worker never gets past here
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    osbn::install_qt_message_handler();
    QApplication app(argc, argv);
    osbn::log("[Overlay] Starting.");
    return 0;
}
