#include "platform/machine_identity.h"

#include <QFile>

namespace osbn::platform {

namespace {
std::string first_line_of(const char* path) {
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readLine(4096).trimmed().toStdString();
}
}  // namespace

std::string machine_guid() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = first_line_of(path);
        if (!id.empty()) return id;
    }
    return {};
}

std::string firmware_serial() { return first_line_of("/sys/class/dmi/id/product_serial"); }

}  // namespace osbn::platform
