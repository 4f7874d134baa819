#pragma once
// Debounced write of a per-character settings file: bursts of changes (a slider being dragged)
// become one write once they have settled for a second.
//
// The overlay host owns one. schedule() keeps a deep copy of the data taken at the call and
// (re)starts a single-shot GUI-thread timer; when it fires, flush() writes the copy as indented
// JSON (atomically) and logs "[Settings] WROTE to disk (debounced) — master_scale=<value>".
//
// last_self_save() tells the settings-file watcher which change was our own. It moves only after
// a successful write, so a failed save never hides a real change from the watcher. A failed
// write logs "[Overlay] Warning: Could not save user settings: <reason>" and keeps the copy for
// one retry one interval later; when the retry fails too the copy is dropped (and logged again).
#include <QObject>

#include <optional>
#include <string>

#include "base/json_io.h"

class QTimer;

namespace osbn {

class DebouncedSettingsWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int DEFAULT_DELAY_MS = 1000;

    explicit DebouncedSettingsWriter(QObject* parent = nullptr, int delay_ms = DEFAULT_DELAY_MS);

    // _schedule_settings_write(path, data): returns at once.
    void schedule(const std::string& path, const json& data);
    // _flush_pending_settings_write(): writes what is pending now (also on close). Returns true
    // when something was written; false when nothing was pending or the write failed.
    bool flush();

    bool has_pending() const { return pending_path_.has_value() && pending_data_.has_value(); }
    // Monotonic-clock seconds of the last successful write; 0 when none yet (_last_self_save).
    double last_self_save() const { return last_self_save_; }
    // Whether a change of the file seen now is our own write (less than `window_s` ago).
    bool is_own_recent_write(double window_s = 2.0) const;
    // Null until the first schedule (_settings_write_timer).
    QTimer* timer() const { return timer_; }

    // The monotonic clock this writer uses, in seconds.
    static double monotonic_seconds();

signals:
    // After every successful write.
    void written(const QString& path);

private:
    int delay_ms_;
    QTimer* timer_ = nullptr;
    std::optional<std::string> pending_path_;
    std::optional<json> pending_data_;
    bool retry_used_ = false;
    double last_self_save_ = 0.0;
};

}  // namespace osbn
