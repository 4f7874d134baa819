#pragma once
// Watches three files for changes and hands their new text to the GUI thread.
//
// Paths, in poll order: the overlay state file ("state"), the character's visuals file
// ("visuals") and the character's settings file ("hunter"). The first pass only records
// modification times. Afterwards, every poll_interval seconds, a file whose time changed
// (a file seen for the first time counts as changed) has its new time recorded and its whole
// text read as UTF-8; whatever could be read is emitted together in one data_received payload
// (key → text). Missing files are skipped.
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace osbn {

class DataReaderThread : public QThread {
    Q_OBJECT
public:
    DataReaderThread(std::string state_path, std::string visuals_path, std::string hunter_path,
                     double poll_interval = 0.05, QObject* parent = nullptr);
    ~DataReaderThread() override;  // stops and waits

    // Clears the running flag: the loop ends after its current sleep; wait() then returns.
    void stop();
    bool running() const { return running_; }

    // Replaced while running (character switch); taken at the next poll.
    void set_visuals_path(const std::string& path);
    void set_hunter_path(const std::string& path);
    std::string visuals_path() const;
    std::string hunter_path() const;
    const std::string& state_path() const { return state_path_; }
    // Seconds between two polls.
    double poll_interval() const { return poll_interval_; }

signals:
    // Keys "state", "visuals", "hunter" → QString text. Delivered queued to receivers on the
    // GUI thread.
    void data_received(const QVariantMap& payload);

protected:
    void run() override;

private:
    struct Watched {
        const char* key;
        std::optional<long long> mtime;  // nanoseconds
    };
    void poll(bool emit_changes);

    std::string state_path_;
    mutable std::mutex path_mutex_;
    std::string visuals_path_;
    std::string hunter_path_;
    double poll_interval_;
    std::atomic<bool> running_{false};
    Watched watched_[3] = {{"state", {}}, {"visuals", {}}, {"hunter", {}}};
};

}  // namespace osbn
