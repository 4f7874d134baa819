#pragma once
// Suspend and resume of the machine, as systemd-logind announces them on the system bus
// (org.freedesktop.login1.Manager.PrepareForSleep: true before sleeping, false after waking).
#include <QObject>

namespace osbn::platform {

class SleepNotifier : public QObject {
    Q_OBJECT
public:
    explicit SleepNotifier(QObject* parent = nullptr);
    // Subscribes on the system bus (DBUS_SYSTEM_BUS_ADDRESS when set). False when the bus cannot
    // be reached or the subscription is refused; nothing is announced then.
    bool start();

signals:
    void suspending();
    void resumed();

private slots:
    void on_prepare_for_sleep(bool going_to_sleep);
};

}  // namespace osbn::platform
