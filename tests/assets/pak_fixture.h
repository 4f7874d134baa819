#pragma once
// Small asset trees and packs for the reader's tests.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <string>

#include "assets/pak_build.h"
#include "assets/pak_loader.h"
#include "support/test_support.h"

namespace osbn::test {

inline constexpr const char* TEST_PASS = "test-pass-phrase";
inline constexpr uint32_t FAST_ITER = 1000;  // the reader's floor; keeps the tests quick

inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray png_bytes(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// "<root>/animations/..." with a mix of what the program reads: a character folder in capitals,
// JSON with a byte-order mark, CRLF text, an image, bytes that are no image, a sub-folder.
inline void make_tree(const QString& root) {
    const QString a = root + "/animations";
    write_bytes(a + "/KORVEL/textures/Body.png", png_bytes(4, 3, Qt::red));
    write_bytes(a + "/quillet/core_quillet.json", QByteArray("\xEF\xBB\xBF{\"zeta\": 1, \"alpha\": [2, 3], \"mid\": {\"b\": 1, \"a\": 2}}"));
    write_bytes(a + "/quillet/broken.png", QByteArray("this is no image"));
    write_bytes(a + "/quillet/codex/quillet_armory.png", png_bytes(2, 2, Qt::blue));
    write_bytes(a + "/quillet/notes.txt", QByteArray("one\r\ntwo\rthree\n"));
    write_bytes(a + "/interface/ostrebane_logo.png", png_bytes(8, 8, Qt::green));
    write_bytes(a + "/_shared/lore/images/map.png", png_bytes(3, 3, Qt::white));
}

// Packs the tree of `root` into `pack_dir` (one pack per top-level folder).
inline void pack_tree(const QString& root, const QString& pack_dir, const char* pass = TEST_PASS) {
    pak::build::Options opt;
    opt.iterations = FAST_ITER;
    opt.split = true;
    pak::build::build_packs((root + "/animations").toStdString(), pack_dir.toStdString(), pass, opt);
}

inline void init_reader(const QString& root, const QStringList& pack_dirs, const char* pass = TEST_PASS,
                        bool force_dev = false) {
    pak::InitOptions o;
    o.asset_root = root.toStdString();
    for (const QString& d : pack_dirs) o.pack_dirs.push_back(d.toStdString());
    o.passphrase = std::string(pass);
    o.force_dev = force_dev;
    pak::init(o);
}

}  // namespace osbn::test
