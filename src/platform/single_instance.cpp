#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QStandardPaths>

#include "base/paths.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace osbn::platform {

namespace {
std::string default_lock_dir() {
    // $XDG_RUNTIME_DIR is per user and per session, mode 0700; Qt falls back to a private
    // folder of its own when the variable is missing.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QString::fromStdString(paths::user_data_parent()) + "/Ostrebane";
    return dir.toStdString();
}

// A lock file younger than this may be one whose owner is between creating it and locking it.
constexpr time_t FRESH_LOCK_S = 2;

// Whether no process holds the lock file at `path`: its owner keeps an exclusive file lock on
// it for as long as it runs, which no reused process id or changed host name can fake.
bool nobody_holds(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool free = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                std::time(nullptr) - st.st_mtime >= FRESH_LOCK_S;
    if (free) {
        free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (free) ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return free;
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

std::string SingleInstance::socket_path() const {
    const std::string dir = lock_dir_.empty() ? default_lock_dir() : lock_dir_;
    return dir + "/" + server_name();
}

bool SingleInstance::acquire() {
    if (held()) return true;
    const QString path = QString::fromStdString(lock_path());
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);  // only a dead owner makes the lock stale, never its age
    if (!lock->tryLock(0)) {
        // Qt judges a lock by the process id and host name written in it; a lock whose id was
        // reused by another program, or written under an old host name, would then keep the
        // program out for good. No live owner holds it: it is taken over.
        if (lock->error() != QLockFile::LockFailedError || !nobody_holds(lock_path())) return false;
        QFile::remove(path);
        if (!lock->tryLock(0)) return false;
    }
    lock_ = std::move(lock);
    return true;
}

bool SingleInstance::held() const { return lock_ && lock_->isLocked(); }

bool SingleInstance::listen() {
    if (!held()) return false;
    if (server_) return true;
    // A full path: a bare name would put the socket in the shared temporary folder.
    const QString name = QString::fromStdString(socket_path());
    // We hold the lock, so a socket left under this name belongs to a dead instance.
    QLocalServer::removeServer(name);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) return false;
    server_ = std::move(server);
    return true;
}

}  // namespace osbn::platform
