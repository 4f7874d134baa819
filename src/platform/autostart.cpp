#include "platform/autostart.h"
#include "base/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace osbn::platform {
namespace {

// Quoting of an Exec argument: inside double quotes, ", `, $ and \ take a backslash; then the
// whole value is a desktop-entry string, where a backslash is written twice and % as %%.
std::string quote_exec_arg(const std::string& arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '%') {
            out += "%%";
        } else if (c == '\n' || c == '\r') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string autostart_entry_path() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        base = QDir::homePath().toStdString() + "/.config";
    }
    return base + "/autostart/ostrebane.desktop";
}

std::string autostart_entry_text(const std::string& exe) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Ostrebane\n"
           "Exec=" + quote_exec_arg(exe) + " --autostart\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool autostart_entry_present() {
    return QFileInfo::exists(QString::fromStdString(autostart_entry_path()));
}

bool write_autostart_entry(const std::string& exe, std::string* error) {
    const QString path = QString::fromStdString(autostart_entry_path());
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) *error = "cannot create " + QFileInfo(path).absolutePath().toStdString();
        return false;
    }
    return save_file(path.toStdString(), autostart_entry_text(exe), error);
}

bool remove_autostart_entry(std::string* error) {
    QFile file(QString::fromStdString(autostart_entry_path()));
    if (!file.exists()) return true;
    if (!file.remove()) {
        if (error) *error = file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace osbn::platform
