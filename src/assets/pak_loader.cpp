// Development-mode reader over the plain asset tree. The encrypted packs come next.
#include "assets/pak_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>

#include "app/log.h"
#include "app/paths.h"

namespace osbn::pak {

bool PAK_MODE() { return false; }

static std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string _normalize(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    std::string low = lower(p);
    if (low.rfind("animations/", 0) == 0) {
        p = p.substr(11);
        low = low.substr(11);
    }
    if (auto pos = low.find("/animations/"); pos != std::string::npos) {
        p = p.substr(pos + 12);
        low = low.substr(pos + 12);
    }
    return low;
}

std::string asset_root() { return paths::temp_dir(); }

static QString resolve(const std::string& path) {
    QString p = QString::fromStdString(path).replace('\\', '/');
    if (QFileInfo(p).isRelative()) p = QString::fromStdString(asset_root()) + "/" + p;
    return p;
}

bool exists(const std::string& path) { return QFileInfo::exists(resolve(path)); }

QByteArray read(const std::string& path) {
    QFile f(resolve(path));
    if (!f.open(QIODevice::ReadOnly))
        throw AssetNotFound("[Errno 2] No such file or directory: '" + path + "'");
    return f.readAll();
}

QByteArray open(const std::string& path, std::string_view mode) {
    if (mode.find_first_of("wax+") != std::string_view::npos)
        throw std::invalid_argument("asset reader opens assets for reading only");
    return read(path);
}

std::vector<std::string> list_dir(const std::string& dir_path) {
    std::vector<std::string> out;
    for (const QString& name : QDir(resolve(dir_path)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted))
        out.push_back(name.toStdString());
    return out;
}

json load_json(const std::string& path) {
    const QByteArray b = read(path);
    return parse_json(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

QPixmap load_pixmap(const std::string& path) { return QPixmap(resolve(path)); }

QImage load_image(const std::string& path) {
    QImage img;
    if (!img.loadFromData(read(path))) throw std::runtime_error("cannot identify image file '" + path + "'");
    return img;
}

void reset_stats() {}
void print_stats(const std::string& label) {
    osbn::log("[PakLoader] " + label + ": decrypts=0 (0ms, 0.0 MB) cache_hits=0");
}

}  // namespace osbn::pak
