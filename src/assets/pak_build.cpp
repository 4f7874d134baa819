#include "assets/pak_build.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace osbn::pak::build {

std::vector<format::SourceFile> collect_tree(const std::string& tree_dir) {
    const QDir root(QString::fromStdString(tree_dir));
    if (!root.exists()) throw std::runtime_error("no such folder: " + tree_dir);
    std::map<std::string, std::string> by_key;
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = root.relativeFilePath(file);
        bool hidden = false;
        for (const QString& seg : rel.split('/'))
            if (seg.startsWith('.')) hidden = true;
        if (hidden) continue;
        const std::string key = rel.toLower().toStdString();
        const auto [pos, added] = by_key.emplace(key, file.toStdString());
        if (!added)
            throw std::runtime_error("two files map to the key " + key + ": " + pos->second + " and " +
                                     file.toStdString());
    }
    std::vector<format::SourceFile> out;
    out.reserve(by_key.size());
    for (auto& [k, p] : by_key) out.push_back({k, p});
    return out;
}

std::string pack_group(std::string_view key) {
    const auto slash = key.find('/');
    return slash == std::string_view::npos ? std::string("_root") : std::string(key.substr(0, slash));
}

std::vector<std::string> build_packs(const std::string& tree_dir, const std::string& out, std::string_view passphrase,
                                     const Options& options) {
    const auto files = collect_tree(tree_dir);
    std::vector<std::string> written;
    if (!options.split) {
        format::write_pack(out, files, passphrase, options.iterations);
        written.push_back(out);
        return written;
    }
    if (!QDir().mkpath(QString::fromStdString(out))) throw std::runtime_error("cannot create " + out);
    std::map<std::string, std::vector<format::SourceFile>> groups;
    for (const auto& f : files) groups[pack_group(f.key)].push_back(f);
    for (const auto& [group, list] : groups) {
        const std::string path = out + "/" + group + ".pak";
        format::write_pack(path, list, passphrase, options.iterations);
        written.push_back(path);
    }
    if (options.prune) {
        // Only files that are packs (by their magic) go; anything else in the folder stays.
        const QDir dir(QString::fromStdString(out));
        for (const QString& name : dir.entryList({QStringLiteral("*.pak")}, QDir::Files)) {
            const std::string path = dir.filePath(name).toStdString();
            if (std::find(written.begin(), written.end(), path) != written.end()) continue;
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly) && f.read(sizeof(format::MAGIC)) == QByteArray(format::MAGIC, sizeof(format::MAGIC))) {
                f.close();
                f.remove();
            }
        }
    }
    return written;
}

VerifyReport verify_packs(const std::string& tree_dir, const std::vector<std::string>& packs,
                          std::string_view passphrase) {
    VerifyReport report;
    std::vector<std::unique_ptr<format::PackFile>> opened;
    std::map<std::string, std::pair<const format::PackFile*, const format::Entry*>> merged;
    for (const std::string& p : packs) {
        try {
            opened.push_back(format::PackFile::open(p, passphrase));
        } catch (const std::exception& e) {
            report.problems.push_back(p + ": " + e.what());
            continue;
        }
        for (const auto& e : opened.back()->entries()) merged[e.key] = {opened.back().get(), &e};
    }
    std::vector<format::SourceFile> files;
    try {
        files = collect_tree(tree_dir);
    } catch (const std::exception& e) {
        report.problems.push_back(e.what());
        return report;
    }
    for (const auto& f : files) {
        const auto it = merged.find(f.key);
        if (it == merged.end()) {
            report.problems.push_back("missing from the packs: " + f.key);
            continue;
        }
        QFile in(QString::fromStdString(f.path));
        if (!in.open(QIODevice::ReadOnly)) {
            report.problems.push_back("cannot read " + f.path);
            merged.erase(it);
            continue;
        }
        const QByteArray want = in.readAll();
        try {
            const QByteArray have = it->second.first->decrypt(*it->second.second);
            if (have != want)
                report.problems.push_back("content differs: " + f.key);
            else
                ++report.matched;
        } catch (const std::exception& e) {
            report.problems.push_back(e.what());
        }
        merged.erase(it);
    }
    for (const auto& [key, where] : merged) report.problems.push_back("not in the tree: " + key);
    return report;
}

}  // namespace osbn::pak::build
