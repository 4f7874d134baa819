#include "platform/sleep_events.h"

#include <QDBusConnection>

namespace osbn::platform {

SleepNotifier::SleepNotifier(QObject* parent) : QObject(parent) {}

bool SleepNotifier::start() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    return bus.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                       "PrepareForSleep", this, SLOT(on_prepare_for_sleep(bool)));
}

void SleepNotifier::on_prepare_for_sleep(bool going_to_sleep) {
    if (going_to_sleep) {
        emit suspending();
    } else {
        emit resumed();
    }
}

}  // namespace osbn::platform
