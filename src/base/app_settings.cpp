#include "base/app_settings.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <optional>

#include "base/log.h"
#include "base/paths.h"

namespace osbn::app_settings {

namespace {

std::mutex g_mutex;  // one read-modify-write at a time within the process
std::string g_dir;

std::string path_locked() {
    return (g_dir.empty() ? paths::user_data_dir() : g_dir) + "/json/app_settings.json";
}

enum class ReadStatus { Ok, Missing, Unreadable, Corrupt };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    json map = json::object();
    std::string error;
};

ReadResult read_locked(const std::string& path) {
    ReadResult r;
    QFile f(QString::fromStdString(path));
    if (!f.exists()) return r;
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Unreadable;
        r.error = f.errorString().toStdString();
        return r;
    }
    const QByteArray bytes = f.readAll();
    try {
        json parsed = parse_json(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        if (!parsed.is_object()) {
            r.status = ReadStatus::Corrupt;
            r.error = "top level is not an object";
            return r;
        }
        r.status = ReadStatus::Ok;
        r.map = std::move(parsed);
    } catch (const std::exception& e) {
        r.status = ReadStatus::Corrupt;
        r.error = e.what();
    }
    return r;
}

}  // namespace

void set_user_data_dir(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_dir = path;
}

std::string file_path() {
    std::lock_guard lock(g_mutex);
    return path_locked();
}

json get(const std::string& key, const json& fallback) {
    try {
        std::lock_guard lock(g_mutex);
        const std::string path = path_locked();
        const ReadResult r = read_locked(path);
        if (r.status == ReadStatus::Unreadable || r.status == ReadStatus::Corrupt) {
            log("[AppSettings] could not read " + path + " (" + r.error + "); using defaults");
            return fallback;
        }
        const auto it = r.map.find(key);
        return it == r.map.end() ? fallback : *it;
    } catch (const std::exception& e) {
        log(std::string("[AppSettings] read failed (") + e.what() + ")");
        return fallback;
    }
}

bool get_bool(const std::string& key, bool fallback) {
    const json v = get(key, fallback);
    return v.is_boolean() ? v.get<bool>() : fallback;
}

bool set(const std::string& key, const json& value) {
    try {
        std::lock_guard lock(g_mutex);
        const std::string path = path_locked();
        ReadResult r = read_locked(path);
        if (r.status == ReadStatus::Unreadable || r.status == ReadStatus::Corrupt) {
            // Keep whatever is there: writing our one key now would wipe every other setting.
            // An earlier copy is never overwritten: a second bad file gets ".bad.2", and so on.
            const KeptAside bad = keep_aside(path, ".bad");
            if (!bad.ok) {
                log("[AppSettings] write failed (could not read " + path + ": " + r.error +
                    "; could not keep it aside as " + bad.path + ")");
                return false;
            }
            log("[AppSettings] " + path + " could not be read (" + r.error + "); kept aside as " + bad.path +
                " and started afresh");
            r.map = json::object();
        }
        r.map[key] = value;
        std::string error;
        if (!write_json_atomic(path, r.map, 2, false, &error)) {
            log("[AppSettings] write failed (" + error + ")");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        log(std::string("[AppSettings] write failed (") + e.what() + ")");
        return false;
    }
}

}  // namespace osbn::app_settings
