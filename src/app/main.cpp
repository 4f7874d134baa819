#include <QApplication>

#include "app/log.h"

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    osbn::install_qt_message_handler();
    QApplication app(argc, argv);
    osbn::log("[Overlay] Starting.");
    return 0;
}
