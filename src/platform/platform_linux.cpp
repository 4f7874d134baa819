#include "platform/platform.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace osbn::platform {

std::string private_temp_dir() {
    // QTemporaryDir uses mkdtemp: a random name, mode 0700, and removal does not follow links.
    static std::mutex mutex;
    static std::unique_ptr<QTemporaryDir> dir;
    std::lock_guard lock(mutex);
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ostrebane-%1-XXXXXX").arg(user_id()));
        if (!dir->isValid()) {
            dir.reset();
            return {};
        }
    }
    return dir->path().toStdString();
}

unsigned long user_id() { return static_cast<unsigned long>(::getuid()); }

}  // namespace osbn::platform
