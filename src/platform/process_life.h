#pragma once
// How the program's processes begin and end on this platform: the termination requests of the
// session (logout, a service stop, kill) turned into an event of the Qt event loop, and a child
// process that must not outlive the process that started it.
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace osbn::platform {

// Catches SIGTERM and SIGINT for the life of the object and reports each one as `requested`
// on the event loop of the thread that created it (a signal handler may do almost nothing, so
// it only writes the signal number to a pipe). A second request while the first is still being
// handled ends the process at once, as the signal would have without this object.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;
    bool active() const;  // false when the pipe or the handlers could not be set up

    // The signal's usual name ("SIGTERM", "SIGINT").
    static const char* name(int signal_number);

signals:
    void requested(int signal_number);

private:
    void drain();
    std::unique_ptr<QSocketNotifier> notifier_;
    bool active_ = false;
    bool seen_ = false;
};

// Makes the calling process receive SIGKILL when the thread that started it ends (with it, the
// whole parent process). Returns false when the platform refused.
bool die_with_parent();

}  // namespace osbn::platform
