#include "base/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <mutex>


namespace osbn::paths {
namespace {
std::mutex g_mutex;
std::string g_active_char = DEFAULT_CHAR;
std::string g_active_form;
}  // namespace

std::string user_data_parent() {
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) return appdata;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    return QDir::homePath().toStdString() + "/.local/share";
}

std::string resolve_user_data_dir() { return user_data_parent() + "/Ostrebane"; }

std::string user_data_dir() {
    static const std::string dir = [] {
        const QString d = QString::fromStdString(resolve_user_data_dir());
        if (!QFileInfo::exists(d) && QDir().mkpath(d))
            QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(d + "/json");
        return d.toStdString();
    }();
    return dir;
}

std::string exe_dir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    // Before the Qt application exists (start-up computes paths early).
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath().toStdString();
}
std::string temp_dir() {
    if (const QByteArray env = qgetenv("OSBN_ASSET_ROOT"); !env.isEmpty()) return env.toStdString();
    return exe_dir();
}
std::string int_anims_dir() { return temp_dir() + "/animations"; }

bool is_known_char(const std::string& id) {
    return id == "korvel" || id == "tismore" || id == "quillet" || id == "nomvek" || id == "dunmarch";
}

bool is_valid_form(const std::string& form) {
    static const QRegularExpression re(QStringLiteral("\\A(?:egg|form_[0-9]+)\\z"));
    return re.match(QString::fromStdString(form)).hasMatch();
}

std::string active_char() {
    std::lock_guard lock(g_mutex);
    return g_active_char;
}
void set_active_char(const std::string& id) {
    if (!is_known_char(id)) return;
    std::lock_guard lock(g_mutex);
    g_active_char = id;
}
std::string active_form() {
    std::lock_guard lock(g_mutex);
    return g_active_form;
}
void set_active_form(const std::string& form) {
    if (!form.empty() && !is_valid_form(form)) return;
    std::lock_guard lock(g_mutex);
    g_active_form = form;
}

std::string int_char_dir() { return int_anims_dir() + "/" + active_char(); }
std::string ext_char_dir() { return exe_dir() + "/animations/" + active_char(); }
std::string visuals_path() { return int_char_dir() + "/visuals.json"; }
std::string user_json_path() { return user_data_dir() + "/json/" + active_char() + "_settings.json"; }
std::string char_json_path() { return user_data_dir() + "/json/char.json"; }
std::string form_cache_path() { return user_data_dir() + "/json/form_cache.json"; }
std::string overlay_state_path() { return user_data_dir() + "/overlay_state.json"; }
std::string positions_json_path() { return user_data_dir() + "/json/positions.json"; }
std::string app_settings_path() { return user_data_dir() + "/json/app_settings.json"; }
std::string renders_dir() { return user_data_dir() + "/renders"; }

std::string form_asset_dir(const std::string& char_dir, const std::string& form) {
    if (form.rfind("form_", 0) == 0) return char_dir + "/" + form;
    return char_dir;
}

}  // namespace osbn::paths
