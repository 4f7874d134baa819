#include "base/debounced_writer.h"

#include <QTimer>

#include <chrono>

#include "base/crash.h"
#include "base/log.h"

namespace osbn {

DebouncedSettingsWriter::DebouncedSettingsWriter(QObject* parent, int delay_ms) : QObject(parent), delay_ms_(delay_ms) {}

double DebouncedSettingsWriter::monotonic_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void DebouncedSettingsWriter::schedule(const std::string& path, const json& data) {
    pending_path_ = path;
    pending_data_ = data;  // deep copy: later edits of the caller's object do not leak in
    retry_used_ = false;
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, guarded("debounced settings write", [this] { flush(); }));
    }
    timer_->start(delay_ms_);
}

bool DebouncedSettingsWriter::flush() {
    if (!has_pending()) return false;
    if (timer_) timer_->stop();
    const std::string path = *pending_path_;
    std::string error;
    bool ok = false;
    try {
        ok = write_json_atomic(path, *pending_data_, 2, false, &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!ok) {
        log("[Overlay] Warning: Could not save user settings: " + error);
        if (!retry_used_ && timer_) {
            retry_used_ = true;
            timer_->start(delay_ms_);
        } else {
            pending_path_.reset();
            pending_data_.reset();
        }
        return false;
    }
    last_self_save_ = monotonic_seconds();
    std::string scale = "(missing)";
    if (pending_data_->is_object()) {
        if (const auto it = pending_data_->find("master_scale"); it != pending_data_->end())
            scale = it->is_string() ? it->get<std::string>() : it->dump();
    }
    log("[Settings] WROTE to disk (debounced) — master_scale=" + scale);
    pending_path_.reset();
    pending_data_.reset();
    retry_used_ = false;
    emit written(QString::fromStdString(path));
    return true;
}

bool DebouncedSettingsWriter::is_own_recent_write(double window_s) const {
    return last_self_save_ > 0.0 && monotonic_seconds() - last_self_save_ < window_s;
}

}  // namespace osbn
