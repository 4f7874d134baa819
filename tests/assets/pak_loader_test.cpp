// The reader's table of cases, run once on the plain tree (development mode) and once on packs
// made from the same tree (pack mode). The asset root itself lies under a folder named
// "animations", as an install folder may.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QPixmap>

#include "base/log.h"
#include "assets/pak_loader.h"
#include "pak_fixture.h"

namespace pak = osbn::pak;
using osbn::test::write_bytes;

namespace {

enum class Mode { Dev, Pack };

class Reader : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        root_ = osbn::test::fresh_dir("reader") + "/animations/install";
        osbn::test::make_tree(root_);
        QStringList pack_dirs;
        if (pack()) {
            const QString packs = osbn::test::fresh_dir("packs");
            osbn::test::pack_tree(root_, packs);
            pack_dirs << packs;
        }
        // A loose file that is in no pack: pack mode must never see it.
        write_bytes(root_ + "/animations/quillet/loose_only.png", osbn::test::png_bytes(5, 5, Qt::yellow));
        osbn::test::init_reader(root_, pack_dirs);
        ASSERT_EQ(pak::PAK_MODE(), pack());
    }
    bool pack() const { return GetParam() == Mode::Pack; }
    std::string abs(const char* rel) const { return (root_ + "/" + rel).toStdString(); }
    QString root_;
};

struct ExistsCase {
    const char* path;  // relative, or "@/..." for a path under the asset root
    bool dev, pack;
};

TEST_P(Reader, Exists) {
    const ExistsCase cases[] = {
        {"animations/quillet/core_quillet.json", true, true},
        {"@/animations/quillet/core_quillet.json", true, true},
        {"@\\animations\\KORVEL\\textures\\Body.png", true, true},
        {"@/animations/korvel/TEXTURES/body.PNG", true, true},  // names match without regard to case
        {"animations/Quillet/Codex/Quillet_Armory.png", true, true},
        {"animations/quillet/codex", true, false},   // a folder: only the plain tree has folders
        {"animations/quillet/loose_only.png", true, false},
        {"animations/quillet/missing.png", false, false},
        {"", false, false},
    };
    for (const ExistsCase& c : cases) {
        const std::string p = c.path[0] == '@' ? (root_.toStdString() + (c.path + 1)) : c.path;
        EXPECT_EQ(pak::exists(p), pack() ? c.pack : c.dev) << p;
    }
}

TEST_P(Reader, ReadGivesTheBytesUnchanged) {
    const QByteArray want = osbn::test::file_bytes(root_ + "/animations/KORVEL/textures/Body.png");
    EXPECT_EQ(pak::read("animations/korvel/textures/body.png"), want);
    EXPECT_EQ(pak::read(abs("animations\\KORVEL\\textures\\Body.png")), want);
    EXPECT_EQ(pak::read("animations/quillet/notes.txt"), QByteArray("one\r\ntwo\rthree\n"));
}

TEST_P(Reader, MissingAssetMessages) {
    const std::string path = "animations/Quillet/none.png";
    try {
        (void)pak::read(path);
        FAIL() << "no error";
    } catch (const pak::AssetNotFound& e) {
        if (pack())
            EXPECT_STREQ(e.what(), "[PakLoader] Asset not found in pak(s): quillet/none.png (from animations/Quillet/none.png)");
        else
            EXPECT_STREQ(e.what(), "[Errno 2] No such file or directory: 'animations/Quillet/none.png'");
    }
    // Everything that reads fails the same way.
    EXPECT_THROW((void)pak::load_json(path), pak::AssetNotFound);
    EXPECT_THROW((void)pak::load_image(path), pak::AssetNotFound);
    EXPECT_THROW((void)pak::open(path, "rb"), pak::AssetNotFound);
    if (pack()) {
        EXPECT_THROW((void)pak::load_pixmap(path), pak::AssetNotFound);
        EXPECT_THROW((void)pak::read("animations/quillet/loose_only.png"), pak::AssetNotFound);
    } else {
        EXPECT_TRUE(pak::load_pixmap(path).isNull());
    }
}

TEST_P(Reader, LoadJsonAcceptsBomAndKeepsKeyOrder) {
    const osbn::json j = pak::load_json("animations/quillet/core_quillet.json");
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(j["mid"].begin().key(), "b");
    EXPECT_THROW((void)pak::load_json("animations/quillet/notes.txt"), osbn::json::parse_error);
}

TEST_P(Reader, OpenReadsOnlyAndKeepsTheBom) {
    const std::string json_path = "animations/quillet/core_quillet.json";
    const QByteArray original = osbn::test::file_bytes(root_ + "/animations/quillet/core_quillet.json");
    EXPECT_TRUE(pak::open(json_path, "r").startsWith("\xEF\xBB\xBF{"));
    EXPECT_TRUE(pak::open(json_path, "rb").startsWith("\xEF\xBB\xBF{"));
    // Text mode reads lines as a text stream does; bytes mode leaves them alone.
    EXPECT_EQ(pak::open("animations/quillet/notes.txt", "rt"), QByteArray("one\ntwo\nthree\n"));
    EXPECT_EQ(pak::open("animations/quillet/notes.txt", "rb"), QByteArray("one\r\ntwo\rthree\n"));
    EXPECT_EQ(pak::open("animations/quillet/notes.txt", "r", "latin-1"), QByteArray("one\ntwo\nthree\n"));
    EXPECT_THROW((void)pak::open("animations/korvel/textures/body.png", "r"), std::runtime_error);  // no UTF-8
    EXPECT_THROW((void)pak::open(json_path, "r", "no-such-codec"), std::invalid_argument);
    for (const char* mode : {"w", "wb", "a", "r+", "rb+", "x", "", "rr", "rbt"})
        EXPECT_THROW((void)pak::open(json_path, mode), std::invalid_argument) << mode;
    // Refused before anything is touched: the file is unchanged.
    EXPECT_EQ(osbn::test::file_bytes(root_ + "/animations/quillet/core_quillet.json"), original);
}

TEST_P(Reader, ListDir) {
    auto names = pak::list_dir("animations/quillet");
    if (pack()) {
        // Index order (the packer writes keys sorted), files only, lower case.
        EXPECT_EQ(names, (std::vector<std::string>{"broken.png", "core_quillet.json", "notes.txt"}));
        EXPECT_TRUE(pak::list_dir("animations/quillet/").empty());
        EXPECT_EQ(pak::list_dir(abs("animations/KORVEL/Textures")), (std::vector<std::string>{"body.png"}));
    } else {
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"broken.png", "codex", "core_quillet.json", "loose_only.png", "notes.txt"}));
        EXPECT_EQ(pak::list_dir(abs("animations/KORVEL/Textures")), (std::vector<std::string>{"Body.png"}));
        EXPECT_TRUE(pak::list_dir("animations/quillet/notes.txt").empty());
    }
    EXPECT_TRUE(pak::list_dir("animations/nowhere").empty());
}

TEST_P(Reader, PixmapNullVersusImageRaise) {
    const QPixmap good = pak::load_pixmap("animations/korvel/textures/body.png");
    ASSERT_FALSE(good.isNull());
    EXPECT_EQ(good.size(), QSize(4, 3));
    EXPECT_TRUE(pak::load_pixmap("animations/quillet/broken.png").isNull());

    const QImage img = pak::load_image(abs("animations/interface/ostrebane_logo.png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_THROW((void)pak::load_image("animations/quillet/broken.png"), std::runtime_error);
}

TEST_P(Reader, LooseFileStandsInOnlyInDevelopmentMode) {
    std::string error;
    const QImage img = pak::try_load_image("animations/quillet/loose_only.png", &error);
    if (pack()) {
        EXPECT_TRUE(img.isNull());
        EXPECT_NE(error.find("Asset not found in pak(s): quillet/loose_only.png"), std::string::npos) << error;
    } else {
        EXPECT_EQ(img.size(), QSize(5, 5));
    }
    EXPECT_TRUE(pak::try_load_image("animations/quillet/broken.png", &error).isNull());
    EXPECT_FALSE(pak::try_load_image("animations/_shared/lore/images/map.png").isNull());
}

TEST_P(Reader, RelativePathsIgnoreTheWorkingFolder) {
    // A decoy tree in the working folder must not be read.
    const QString cwd = osbn::test::fresh_dir("cwd");
    write_bytes(cwd + "/animations/quillet/notes.txt", "decoy");
    write_bytes(cwd + "/animations/decoy_only.txt", "decoy");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    EXPECT_EQ(pak::read("animations/quillet/notes.txt"), QByteArray("one\r\ntwo\rthree\n"));
    EXPECT_FALSE(pak::exists("animations/decoy_only.txt"));
    QDir::setCurrent(before);
}

TEST_P(Reader, ReadingWritesNothingUnderTheAssetRoot) {
    auto listing = [&] {
        QStringList all;
        QDirIterator it(root_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) all << it.next();
        all.sort();
        return all;
    };
    const QStringList before = listing();
    (void)pak::read("animations/korvel/textures/body.png");
    (void)pak::load_json("animations/quillet/core_quillet.json");
    (void)pak::list_dir("animations/quillet");
    pak::print_stats("x");
    EXPECT_EQ(listing(), before);
}

INSTANTIATE_TEST_SUITE_P(BothModes, Reader, ::testing::Values(Mode::Dev, Mode::Pack),
                         [](const auto& info) { return info.param == Mode::Dev ? "Development" : "Pack"; });

}  // namespace
