#include "base/data_reader.h"

#include <QFile>

#include <chrono>
#include <filesystem>

#include "base/crash.h"

namespace osbn {

namespace {
std::optional<long long> mtime_of(const std::string& path) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::optional<QString> read_text(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(f.readAll());
}
}  // namespace

DataReaderThread::DataReaderThread(std::string state_path, std::string visuals_path, std::string hunter_path,
                                   double poll_interval, QObject* parent)
    : QThread(parent),
      state_path_(std::move(state_path)),
      visuals_path_(std::move(visuals_path)),
      hunter_path_(std::move(hunter_path)),
      poll_interval_(poll_interval > 0 ? poll_interval : 0.05) {
    // Set before start() returns, so a stop() right after start() is never lost.
    running_ = true;
}

DataReaderThread::~DataReaderThread() {
    stop();
    wait();
}

void DataReaderThread::stop() { running_ = false; }

void DataReaderThread::set_visuals_path(const std::string& path) {
    std::lock_guard lock(path_mutex_);
    visuals_path_ = path;
}
void DataReaderThread::set_hunter_path(const std::string& path) {
    std::lock_guard lock(path_mutex_);
    hunter_path_ = path;
}
std::string DataReaderThread::visuals_path() const {
    std::lock_guard lock(path_mutex_);
    return visuals_path_;
}
std::string DataReaderThread::hunter_path() const {
    std::lock_guard lock(path_mutex_);
    return hunter_path_;
}

void DataReaderThread::poll(bool emit_changes) {
    const std::string paths[3] = {state_path_, visuals_path(), hunter_path()};
    QVariantMap payload;
    for (int i = 0; i < 3; ++i) {
        const auto t = mtime_of(paths[i]);
        if (!t) continue;
        if (watched_[i].mtime == t) continue;
        watched_[i].mtime = t;
        if (!emit_changes) continue;
        if (auto text = read_text(paths[i])) payload.insert(QString::fromLatin1(watched_[i].key), *text);
    }
    if (!payload.isEmpty()) emit data_received(payload);
}

void DataReaderThread::run() {
    guard_call("DataReaderThread", [this] {
        poll(false);
        const auto interval = std::chrono::microseconds(static_cast<long long>(poll_interval_ * 1e6));
        while (running_) {
            QThread::usleep(static_cast<unsigned long>(interval.count()));
            if (!running_) break;
            poll(true);
        }
    });
}

}  // namespace osbn
