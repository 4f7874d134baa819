#include "assets/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>

#include "base/paths.h"
#include "assets/pak_crypto.h"
#include "base/save_file.h"

namespace osbn::private_files {
namespace {

constexpr const char* PREFIX = "private-";
std::mutex g_mutex;
QString g_dir;

constexpr QFileDevice::Permissions OWNER_ONLY =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser;

bool is_safe_folder(const QFileInfo& fi) {
    if (fi.isSymLink() || !fi.isDir()) return false;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (fi.permissions() & others) == 0;
}

// The user's own id, learnt from the user-data folder (created by this program for this user).
uint own_uid(const QString& parent) { return QFileInfo(parent).ownerId(); }

QString find_or_create(std::string* error) {
    const QString parent = QString::fromStdString(paths::user_data_dir());
    const uint uid = own_uid(parent);
    QDir pd(parent);
    QStringList names = pd.entryList({QString(PREFIX) + "*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    for (const QString& n : names) {
        const QFileInfo fi(pd.filePath(n));
        if (is_safe_folder(fi) && fi.ownerId() == uid) return fi.absoluteFilePath();
    }
    QTemporaryDir made(pd.filePath(QString(PREFIX) + "XXXXXXXXXX"));
    if (!made.isValid()) {
        if (error) *error = "cannot create a private folder in " + parent.toStdString();
        return {};
    }
    made.setAutoRemove(false);
    QFile::setPermissions(made.path(), OWNER_ONLY);
    const QFileInfo fi(made.path());
    if (!is_safe_folder(fi)) {
        if (error) *error = "private folder is not private: " + made.path().toStdString();
        return {};
    }
    return fi.absoluteFilePath();
}

bool same_content(const QString& path, const QByteArray& bytes) {
    const QFileInfo fi(path);
    if (fi.isSymLink() || !fi.isFile() || fi.size() != bytes.size()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray have = f.readAll();
    if (have.size() != bytes.size()) return false;
    const auto* a = reinterpret_cast<const uint8_t*>(have.constData());
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    return pak::crypto::sha256(a, static_cast<size_t>(have.size())) ==
           pak::crypto::sha256(b, static_cast<size_t>(bytes.size()));
}

}  // namespace

std::string dir(std::string* error) {
    std::lock_guard lock(g_mutex);
    if (!g_dir.isEmpty() && is_safe_folder(QFileInfo(g_dir))) return g_dir.toStdString();
    g_dir = find_or_create(error);
    return g_dir.toStdString();
}

std::string file_name_for_key(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        out.push_back(ok ? c : '_');
    }
    const size_t first = out.find_first_not_of('.');
    out = first == std::string::npos ? std::string() : out.substr(first);
    return out.empty() ? std::string("_") : out;
}

std::string materialize(std::string_view sub, std::string_view name, const QByteArray& bytes, std::string* error) {
    const std::string base = dir(error);
    if (base.empty()) return {};
    QString folder = QString::fromStdString(base);
    if (!sub.empty()) {
        folder += "/" + QString::fromStdString(file_name_for_key(sub));
        const QFileInfo fi(folder);
        if (fi.exists() && (fi.isSymLink() || !fi.isDir())) {
            // Something else took the name: remove it (a link itself, never its target).
            if (!QFile::remove(folder)) {
                if (error) *error = "cannot replace " + folder.toStdString();
                return {};
            }
        }
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, OWNER_ONLY)) {
            if (error) *error = "cannot create " + folder.toStdString();
            return {};
        }
    }
    const QString target = folder + "/" + QString::fromStdString(file_name_for_key(name));
    std::lock_guard lock(g_mutex);
    if (same_content(target, bytes)) return target.toStdString();
    const QFileInfo ti(target);
    if (ti.isSymLink() || (ti.exists() && !ti.isFile())) {
        if (ti.isDir() && !ti.isSymLink() ? !QDir(target).removeRecursively() : !QFile::remove(target)) {
            if (error) *error = "cannot replace " + target.toStdString();
            return {};
        }
    }
    std::string why;
    if (!save_file(target.toStdString(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                             &why)) {
        if (error) *error = "cannot write " + target.toStdString() + ": " + why;
        return {};
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                      QFileDevice::WriteUser);
    return target.toStdString();
}

void reset_for_tests() {
    std::lock_guard lock(g_mutex);
    g_dir.clear();
}

}  // namespace osbn::private_files
