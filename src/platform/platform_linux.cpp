#include "platform/platform.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

namespace osbn::platform {

std::string user_data_parent() {
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) return appdata;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    return QDir::homePath().toStdString() + "/.local/share";
}

}  // namespace osbn::platform
