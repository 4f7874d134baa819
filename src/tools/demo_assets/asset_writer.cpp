#include "tools/demo_assets/asset_writer.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <stdexcept>

namespace osbn::demo {

QByteArray png_bytes(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // Level 9 keeps the packs small; the flat procedural art compresses well.
    writer.setCompression(9);
    if (!writer.write(image)) throw std::runtime_error("PNG encode failed: " + writer.errorString().toStdString());
    return out;
}

AssetWriter::AssetWriter(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

void AssetWriter::bytes(const std::string& rel, const QByteArray& data) {
    if (rel.empty() || rel.front() == '/' || rel.find("..") != std::string::npos)
        throw std::invalid_argument("bad asset path: " + rel);
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!files_.insert(rel).second) throw std::logic_error("asset written twice: " + rel);
    }
    const std::string path = root_ + "/" + rel;
    QFile existing(QString::fromStdString(path));
    if (existing.open(QIODevice::ReadOnly) && existing.size() == data.size() && existing.readAll() == data) {
        std::lock_guard<std::mutex> g(lock_);
        ++report_.unchanged;
        return;
    }
    existing.close();
    std::string error;
    const bool ok = osbn::write_file_atomic(path, std::string_view(data.constData(), size_t(data.size())), &error);
    std::lock_guard<std::mutex> g(lock_);
    if (!ok) report_.errors.push_back(rel + ": " + error);
    else ++report_.written;
}

bool AssetWriter::has(const std::string& rel) const {
    std::lock_guard<std::mutex> g(lock_);
    return files_.count(rel) != 0;
}

void AssetWriter::png(const std::string& rel, const QImage& image) { bytes(rel, png_bytes(image)); }

void AssetWriter::json(const std::string& rel, const osbn::json& value) {
    // Indented, ASCII escapes: the form every JSON file of the program is written in.
    const std::string text = osbn::dump_json(value, 2, true) + "\n";
    bytes(rel, QByteArray(text.data(), qsizetype(text.size())));
}

void AssetWriter::prune() {
    std::lock_guard<std::mutex> g(lock_);
    const QString root = QString::fromStdString(root_);
    if (QFileInfo(root).fileName() != QLatin1String("animations")) {
        report_.errors.push_back("prune refused: output folder is not named 'animations': " + root_);
        return;
    }
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QStringList stale;
    while (it.hasNext()) {
        const QString path = it.next();
        const std::string rel = QDir(root).relativeFilePath(path).toStdString();
        if (!files_.count(rel)) stale << path;
    }
    for (const QString& path : stale) {
        if (QFile::remove(path)) ++report_.removed;
        else report_.errors.push_back("could not remove " + path.toStdString());
    }
    // Folders left empty by the removal go too (deepest first).
    QDirIterator dirs(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QStringList folders;
    while (dirs.hasNext()) folders << dirs.next();
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& f : folders) QDir().rmdir(f);  // fails harmlessly when not empty
}

Report AssetWriter::finish() {
    std::lock_guard<std::mutex> g(lock_);
    report_.files.assign(files_.begin(), files_.end());
    return report_;
}

}  // namespace osbn::demo
