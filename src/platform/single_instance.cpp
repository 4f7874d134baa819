#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLockFile>
#include <QStandardPaths>

#include "platform/platform.h"

namespace osbn::platform {

namespace {
std::string default_lock_dir() {
    // $XDG_RUNTIME_DIR is per user and per session, mode 0700; Qt falls back to a private
    // folder of its own when the variable is missing.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QString::fromStdString(user_data_parent()) + "/Ostrebane";
    return dir.toStdString();
}
}  // namespace

SingleInstance::SingleInstance(std::string name, std::string lock_dir)
    : name_(std::move(name)), lock_dir_(std::move(lock_dir)) {}

SingleInstance::~SingleInstance() {
    server_.reset();
    if (lock_) lock_->unlock();
}

std::string SingleInstance::server_name() const { return name_ + "-" + std::to_string(user_id()); }

std::string SingleInstance::lock_path() const {
    const std::string dir = lock_dir_.empty() ? default_lock_dir() : lock_dir_;
    return dir + "/" + server_name() + ".lock";
}

bool SingleInstance::acquire() {
    if (held()) return true;
    const QString path = QString::fromStdString(lock_path());
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);  // only a dead owner makes the lock stale, never its age
    if (!lock->tryLock(0)) return false;
    lock_ = std::move(lock);
    return true;
}

bool SingleInstance::held() const { return lock_ && lock_->isLocked(); }

bool SingleInstance::listen() {
    if (!held()) return false;
    if (server_) return true;
    const QString name = QString::fromStdString(server_name());
    // We hold the lock, so a socket left under this name belongs to a dead instance.
    QLocalServer::removeServer(name);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) return false;
    server_ = std::move(server);
    return true;
}

}  // namespace osbn::platform
