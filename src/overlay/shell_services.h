#pragma once
// The start-up shell's services the host uses: the data reader thread, the debounced settings
// writer and the app-wide settings store. Until the shell provides them, small local forms
// stand in (no watching, an immediate write, a direct read of the settings file).
#if __has_include("app/data_reader.h") && __has_include("app/debounced_writer.h") && __has_include("app/app_settings.h")
#include "app/app_settings.h"
#include "app/data_reader.h"
#include "app/debounced_writer.h"
#define OSBN_SHELL_SERVICES 1
#else
#include <QObject>
#include <QTimer>

#include <string>

#include "app/json_io.h"
#include "app/log.h"
#include "app/paths.h"

namespace osbn {

class DataReaderThread {
public:
    void start() {}
    void stop() {}
    void wait() {}
};

class DebouncedSettingsWriter {
public:
    explicit DebouncedSettingsWriter(QObject*) {}
    void schedule(const std::string& path, const json& data) {
        std::string err;
        if (!write_json_atomic(path, data, 2, false, &err))
            osbn::log("[Overlay] Warning: Could not save user settings: " + err);
    }
    bool flush() { return false; }
    bool is_own_recent_write(double = 2.0) const { return false; }
    QTimer* timer() const { return nullptr; }
};

namespace app_settings {
inline void set_user_data_dir(const std::string&) {}
inline bool get_bool(const std::string& key, bool fallback) {
    try {
        const json s = read_json_file(paths::app_settings_path());
        return s.contains(key) && s[key].is_boolean() ? s[key].get<bool>() : fallback;
    } catch (...) {
        return fallback;
    }
}
}  // namespace app_settings

}  // namespace osbn
#endif
