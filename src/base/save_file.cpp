#include "base/save_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace osbn {
namespace {

// "[Errno 28] No space left on device: '<path>'", the way the rest of the program words
// operating-system errors.
std::string os_error(int err, const std::string& path) {
    return "[Errno " + std::to_string(err) + "] " + std::error_code(err, std::generic_category()).message() + ": '" +
           path + "'";
}

bool fail(std::string* error, int err, const std::string& path) {
    if (error) *error = os_error(err, path);
    return false;
}

// The file a save of `path` replaces: the target of a link, else the path itself.
std::string resolve_target(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        const QString target = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
        if (!target.isEmpty()) return target.toStdString();
        // A dangling link: write where it points, as opening the link for writing would.
        const QString link = QFileInfo(QString::fromStdString(path)).symLinkTarget();
        if (!link.isEmpty()) return link.toStdString();
    }
    return path;
}

bool is_save_temp_name(const QString& name) {
    return name.startsWith('.') && name.contains(QString::fromUtf8(SAVE_TEMP_MARK.data(), SAVE_TEMP_MARK.size()));
}

void sweep(const QString& dir, int depth, std::vector<std::string>& removed) {
    const QDir d(dir);
    const QFileInfoList entries =
        d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (fi.isSymLink()) continue;
        if (fi.isDir()) {
            if (depth > 0) sweep(fi.filePath(), depth - 1, removed);
            continue;
        }
        if (!fi.isFile() || !is_save_temp_name(fi.fileName())) continue;
        const std::string p = fi.filePath().toStdString();
        const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A save in progress holds the lock; only an abandoned file can be taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(p.c_str()) == 0) removed.push_back(p);
        ::close(fd);
    }
}

}  // namespace

bool save_file(const std::string& path_in, std::string_view bytes, std::string* error) {
    const std::string path = resolve_target(path_in);
    const QFileInfo info(QString::fromStdString(path));
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) *error = "cannot create folder " + folder.toStdString();
        return false;
    }

    int fd = -1;
    std::string temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder + "/." + info.fileName()).toStdString() + std::string(SAVE_TEMP_MARK) +
               QString::number(QRandomGenerator::global()->generate64(), 36).toStdString();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) return fail(error, errno, path);
    }
    if (fd < 0) return fail(error, EEXIST, temp);

    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, err, path);
    };
    // Marks the file as in use for remove_unfinished_saves(); released when the file closes,
    // also when this process dies.
    (void)::flock(fd, LOCK_EX);

    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd, old.st_mode & 07777);

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (n == 0) return abandon(EIO);
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Space that was only promised (delayed allocation, network file systems) is claimed here;
    // a file that did not reach the disk whole never replaces the old one.
    if (::fsync(fd) != 0) return abandon(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(errno);
    const int close_err = ::close(fd) == 0 ? 0 : errno;
    // The rename itself reaches the disk with the folder.
    if (const int dfd = ::open(folder.toStdString().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    if (close_err != 0) return fail(error, close_err, path);
    return true;
}

std::vector<std::string> remove_unfinished_saves(const std::string& dir, int depth) {
    std::vector<std::string> removed;
    const QFileInfo fi(QString::fromStdString(dir));
    if (fi.isDir() && !fi.isSymLink()) sweep(fi.absoluteFilePath(), depth, removed);
    return removed;
}

}  // namespace osbn
