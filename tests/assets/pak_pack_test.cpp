// The packs themselves: authentication, damaged and foreign packs, discovery order, duplicate
// keys, the plaintext cache and its statistics.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <set>
#include <thread>

#include "base/log.h"
#include "assets/pak_build.h"
#include "assets/pak_format.h"
#include "assets/pak_loader.h"
#include "pak_fixture.h"

namespace pak = osbn::pak;
namespace fmt = osbn::pak::format;
using osbn::test::FAST_ITER;
using osbn::test::TEST_PASS;
using osbn::test::write_bytes;

namespace {

// A pack of the given files (key -> content) written from a scratch tree.
QString make_pack(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& files,
                  const char* pass = TEST_PASS) {
    const QString tree = osbn::test::fresh_dir("src");
    std::vector<fmt::SourceFile> list;
    for (const auto& [key, bytes] : files) {
        const QString p = tree + "/" + QString::fromStdString(key);
        write_bytes(p, bytes);
        list.push_back({key, p.toStdString()});
    }
    fmt::write_pack(path.toStdString(), list, pass, FAST_ITER);
    return path;
}

void patch(const QString& path, qint64 offset, char x) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(offset);
    char c = 0;
    f.getChar(&c);
    f.seek(offset);
    f.putChar(static_cast<char>(c ^ x));
}

const fmt::Entry& entry_of(const fmt::PackFile& p, const std::string& key) {
    for (const auto& e : p.entries())
        if (e.key == key) return e;
    throw std::runtime_error("no entry " + key);
}

class Packs : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = osbn::test::fresh_dir("root");
        dir_ = osbn::test::fresh_dir("packs");
    }
    std::string init(const QStringList& dirs, const char* pass = TEST_PASS) {
        osbn::ConsoleCapture cap;
        osbn::test::init_reader(root_, dirs, pass);
        return cap.out();
    }
    QString root_, dir_;
};

TEST_F(Packs, TamperedEntryRaisesAndIsNeverServed) {
    const QString p = make_pack(dir_ + "/a.pak", {{"q/good.txt", "good bytes"}, {"q/bad.txt", "secret bytes"}});
    const auto opened = fmt::PackFile::open(p.toStdString(), TEST_PASS);
    patch(p, static_cast<qint64>(entry_of(*opened, "q/bad.txt").offset) + 3, 0x01);

    init({dir_});
    ASSERT_TRUE(pak::PAK_MODE());  // the index still authenticates
    pak::reset_stats();
    for (int attempt = 0; attempt < 2; ++attempt) {  // a failure is not cached either way
        try {
            (void)pak::read("animations/q/bad.txt");
            FAIL() << "tampered entry was served";
        } catch (const pak::AssetDecryptError& e) {
            EXPECT_NE(std::string(e.what()).find("failed authentication: q/bad.txt"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
        }
    }
    EXPECT_THROW((void)pak::load_pixmap("animations/q/bad.txt"), pak::AssetDecryptError);
    EXPECT_TRUE(pak::try_load_image("animations/q/bad.txt").isNull());
    EXPECT_EQ(pak::stats().cold_count, 0u);
    EXPECT_EQ(pak::stats().cached_assets, 0u);
    EXPECT_EQ(pak::read("animations/q/good.txt"), QByteArray("good bytes"));
}

TEST_F(Packs, PackChangedAfterStartIsNotRead) {
    const QString p = make_pack(dir_ + "/a.pak", {{"q/a.txt", "first"}, {"q/b.txt", "second"}});
    init({dir_});
    EXPECT_EQ(pak::read("animations/q/a.txt"), QByteArray("first"));
    QFile(p).resize(QFile(p).size() - 3);
    try {
        (void)pak::read("animations/q/b.txt");
        FAIL() << "read from a pack that changed";
    } catch (const pak::AssetDecryptError& e) {
        EXPECT_NE(std::string(e.what()).find("changed on disk"), std::string::npos) << e.what();
    }
    EXPECT_EQ(pak::read("animations/q/a.txt"), QByteArray("first"));  // from the cache
}

TEST_F(Packs, EntriesCannotBeSwapped) {
    // Same size, so only the associated key data tells them apart.
    const QString p = make_pack(dir_ + "/a.pak", {{"a/one.txt", "AAAA"}, {"a/two.txt", "BBBB"}});
    {
        const auto opened = fmt::PackFile::open(p.toStdString(), TEST_PASS);
        const auto& one = entry_of(*opened, "a/one.txt");
        const auto& two = entry_of(*opened, "a/two.txt");
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(static_cast<qint64>(one.offset));
        const QByteArray c1 = f.read(4);
        f.seek(static_cast<qint64>(two.offset));
        const QByteArray c2 = f.read(4);
        f.seek(static_cast<qint64>(one.offset));
        f.write(c2);
        f.seek(static_cast<qint64>(two.offset));
        f.write(c1);
    }
    init({dir_});
    EXPECT_THROW((void)pak::read("animations/a/one.txt"), pak::AssetDecryptError);
    EXPECT_THROW((void)pak::read("animations/a/two.txt"), pak::AssetDecryptError);
}

struct SkipCase {
    const char* name;
    std::function<void(const QString&)> damage;
    const char* reason;
};

TEST_F(Packs, UnusablePacksAreSkippedAndStartGoesOn) {
    const QByteArray head = "0123456789";
    const SkipCase cases[] = {
        {"index byte", [](const QString& p) { patch(p, fmt::HEADER_SIZE + 2, 0x40); }, "index failed authentication"},
        {"index tag", [](const QString& p) { patch(p, fmt::HEADER_SIZE + 4 + 2 + 8 + 8 + 8 + 12 + 16 + 1, 0x01); },
         "index failed authentication"},
        {"salt", [](const QString& p) { patch(p, 20, 0x01); }, "index failed authentication"},
        {"iterations", [](const QString& p) { patch(p, 12, 0x01); }, "index failed authentication"},
        {"magic", [](const QString& p) { patch(p, 0, 0x20); }, "not an asset pack"},
        {"version", [](const QString& p) { patch(p, 8, 0x02); }, "unsupported pack version 3"},
        {"data cut", [](const QString& p) { QFile(p).resize(QFile(p).size() - 1); }, "truncated (entry data of"},
        {"index cut", [](const QString& p) { QFile(p).resize(fmt::HEADER_SIZE + 10); }, "truncated (index incomplete)"},
        {"header cut", [](const QString& p) { QFile(p).resize(20); }, "truncated (header incomplete)"},
        {"empty file", [](const QString& p) { QFile(p).resize(0); }, "truncated (header incomplete)"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString d = osbn::test::fresh_dir("skip");
        make_pack(d + "/a_good.pak", {{"g/ok.txt", "ok"}});
        const QString bad = make_pack(d + "/b_bad.pak", {{"x/y.txt", "0123456789"}});
        c.damage(bad);
        const std::string out = init({d});
        EXPECT_NE(out.find("[PakLoader] " + bad.toStdString() + " skipped (non-fatal): " + c.reason), std::string::npos)
            << out;
        EXPECT_TRUE(pak::PAK_MODE());
        EXPECT_EQ(pak::loaded_packs().size(), 1u);
        EXPECT_FALSE(pak::exists("animations/x/y.txt"));
        EXPECT_EQ(pak::read("animations/g/ok.txt"), QByteArray("ok"));
    }
}

TEST_F(Packs, WrongOrMissingPassphrase) {
    make_pack(dir_ + "/a.pak", {{"g/ok.txt", "ok"}});
    std::string out = init({dir_}, "not-the-pass");
    EXPECT_NE(out.find("a.pak skipped (non-fatal): index failed authentication (wrong passphrase or damaged pack)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("not-the-pass"), std::string::npos);  // never logged
    EXPECT_FALSE(pak::PAK_MODE());
    EXPECT_NE(out.find("No asset packs found - development mode"), std::string::npos);

    out = init({dir_}, "");
    EXPECT_NE(out.find("a.pak skipped (non-fatal): no key available"), std::string::npos) << out;
    EXPECT_FALSE(pak::PAK_MODE());
}

TEST_F(Packs, PassphraseNeverInTheFileOrTheLog) {
    osbn::clear_log_ring();
    const QString p = make_pack(dir_ + "/a.pak", {{"g/ok.txt", "plain words here"}});
    init({dir_});
    (void)pak::read("animations/g/ok.txt");
    pak::print_stats("x");
    const QByteArray bytes = osbn::test::file_bytes(p);
    EXPECT_FALSE(bytes.contains(TEST_PASS));
    EXPECT_FALSE(bytes.contains("plain words"));
    EXPECT_FALSE(bytes.contains("g/ok.txt"));  // the index is encrypted too
    EXPECT_EQ(osbn::get_recent_log(250).find(TEST_PASS), std::string::npos);
}

TEST_F(Packs, LaterPackReplacesEarlierKeysWithOneLineAndKeepsOrder) {
    make_pack(dir_ + "/10_base.pak", {{"c/a.txt", "base a"}, {"c/b.txt", "base b"}, {"c/c.txt", "base c"}});
    make_pack(dir_ + "/20_patch.pak", {{"c/b.txt", "patch b"}, {"c/c.txt", "patch c"}, {"c/d.txt", "patch d"}});
    const std::string out = init({dir_});
    EXPECT_EQ(pak::read("animations/c/a.txt"), QByteArray("base a"));
    EXPECT_EQ(pak::read("animations/c/b.txt"), QByteArray("patch b"));
    EXPECT_EQ(pak::read("animations/c/c.txt"), QByteArray("patch c"));
    EXPECT_EQ(pak::list_dir("animations/c"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    EXPECT_NE(out.find("[PakLoader] 20_patch.pak: 2 key(s) replace entries of earlier packs"), std::string::npos) << out;
    size_t lines = 0;
    for (size_t pos = 0; (pos = out.find("replace entries", pos)) != std::string::npos; ++pos) ++lines;
    EXPECT_EQ(lines, 1u);
}

TEST_F(Packs, ProgramFolderFirstThenUserDataFolderEachInNameOrder) {
    const QString prog = root_;
    const QString user = osbn::test::fresh_dir("user");
    make_pack(prog + "/b.pak", {{"k/x.txt", "prog b"}});
    make_pack(prog + "/a.pak", {{"k/x.txt", "prog a"}, {"k/y.txt", "prog a"}});
    make_pack(user + "/0.pak", {{"k/y.txt", "user 0"}});
    write_bytes(prog + "/notes.txt", "not a pack name");
    init({prog, user, prog});  // a folder named twice is scanned once
    EXPECT_EQ(pak::loaded_packs(),
              (std::vector<std::string>{(prog + "/a.pak").toStdString(), (prog + "/b.pak").toStdString(),
                                        (user + "/0.pak").toStdString()}));
    EXPECT_EQ(pak::read("animations/k/x.txt"), QByteArray("prog b"));
    EXPECT_EQ(pak::read("animations/k/y.txt"), QByteArray("user 0"));
}

TEST_F(Packs, ModeIsDecidedOnceAndNotRescannedPerRead) {
    write_bytes(root_ + "/animations/k/x.txt", "plain");
    init({dir_});
    ASSERT_FALSE(pak::PAK_MODE());
    make_pack(dir_ + "/late.pak", {{"k/x.txt", "packed"}});
    EXPECT_FALSE(pak::PAK_MODE());
    EXPECT_EQ(pak::read("animations/k/x.txt"), QByteArray("plain"));
    init({dir_});  // an explicit rescan
    EXPECT_TRUE(pak::PAK_MODE());
    EXPECT_EQ(pak::read("animations/k/x.txt"), QByteArray("packed"));
}

TEST_F(Packs, DevelopmentModeIsOneSettingAway) {
    write_bytes(root_ + "/animations/k/x.txt", "plain");
    make_pack(dir_ + "/a.pak", {{"k/x.txt", "packed"}});
    qputenv(pak::DEV_MODE_ENV, "1");
    pak::InitOptions o = pak::default_init_options();
    EXPECT_TRUE(o.force_dev);
    qputenv(pak::DEV_MODE_ENV, "0");
    EXPECT_FALSE(pak::default_init_options().force_dev);
    qunsetenv(pak::DEV_MODE_ENV);
    o.asset_root = root_.toStdString();
    o.pack_dirs = {dir_.toStdString()};
    o.passphrase = TEST_PASS;
    o.force_dev = true;
    pak::init(o);
    EXPECT_FALSE(pak::PAK_MODE());
    EXPECT_EQ(pak::read("animations/k/x.txt"), QByteArray("plain"));
}

TEST_F(Packs, DefaultsLookBesideTheProgramAndInTheUserDataFolder) {
    qputenv("OSBN_ASSET_ROOT", root_.toUtf8());
    const pak::InitOptions o = pak::default_init_options();
    EXPECT_EQ(o.asset_root, root_.toStdString());
    ASSERT_EQ(o.pack_dirs.size(), 2u);
    EXPECT_EQ(o.pack_dirs[0], root_.toStdString());
    EXPECT_EQ(QString::fromStdString(o.pack_dirs[1]), osbn::test::user_data_root() + "/Ostrebane");
    EXPECT_FALSE(o.passphrase.has_value());
}

TEST_F(Packs, CacheHoldsEachAssetOnceAndCountsHits) {
    const QByteArray big(300000, 'z');
    make_pack(dir_ + "/a.pak", {{"c/big.bin", big}, {"c/small.txt", "s"}});
    init({dir_});
    pak::reset_stats();
    const QByteArray first = pak::read("animations/c/big.bin");
    const QByteArray again = pak::read("ANIMATIONS\\C\\BIG.BIN");
    EXPECT_EQ(first, big);
    EXPECT_EQ(first.constData(), again.constData());  // the same buffer, not a second copy
    (void)pak::load_json;  // (no JSON here)
    (void)pak::read("animations/c/small.txt");
    const pak::Stats s = pak::stats();
    EXPECT_EQ(s.cold_count, 2u);
    EXPECT_EQ(s.cold_total_b, static_cast<uint64_t>(big.size() + 1));
    EXPECT_EQ(s.cache_hits, 1u);
    EXPECT_EQ(s.cached_assets, 2u);
    EXPECT_EQ(s.cached_bytes, static_cast<uint64_t>(big.size() + 1));
    // exists and list_dir decrypt nothing.
    EXPECT_TRUE(pak::exists("animations/c/big.bin"));
    (void)pak::list_dir("animations/c");
    EXPECT_EQ(pak::stats().cold_count, 2u);
}

TEST_F(Packs, ConcurrentReadersDecryptEachEntryOnce) {
    std::vector<std::pair<std::string, QByteArray>> files;
    for (int i = 0; i < 20; ++i) files.push_back({"t/" + std::to_string(i) + ".bin", QByteArray(5000 + i, char('a' + i))});
    make_pack(dir_ + "/a.pak", files);
    init({dir_});
    pak::reset_stats();
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (int i = 0; i < 20; ++i) {
                    const int k = (i + t) % 20;
                    if (pak::read("animations/t/" + std::to_string(k) + ".bin") != files[static_cast<size_t>(k)].second) ++bad;
                }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(pak::stats().cold_count, 20u);
    EXPECT_EQ(pak::stats().cache_hits, 8u * 5u * 20u - 20u);
    EXPECT_EQ(pak::stats().cached_assets, 20u);
}

TEST_F(Packs, PrintStatsLine) {
    make_pack(dir_ + "/a.pak", {{"c/m.bin", QByteArray(3 * 1048576 / 2, 'm')}});
    init({dir_});
    pak::reset_stats();
    {
        osbn::ConsoleCapture cap;
        pak::print_stats("swap to quillet");
        EXPECT_EQ(cap.out(), "[PakLoader] swap to quillet: decrypts=0 (0ms, 0.0 MB) cache_hits=0\n");
    }
    (void)pak::read("animations/c/m.bin");
    (void)pak::read("animations/c/m.bin");
    osbn::ConsoleCapture cap;
    pak::print_stats("after");
    const std::string line = cap.out();
    EXPECT_EQ(line.rfind("[PakLoader] after: decrypts=1 (", 0), 0u) << line;
    EXPECT_NE(line.find("ms, 1.5 MB) cache_hits=1\n"), std::string::npos) << line;
    pak::print_stats("after");  // counters unchanged by printing
    EXPECT_EQ(pak::stats().cold_count, 1u);
}

TEST_F(Packs, NoncesAreUniqueAndKeysStoredNormalised) {
    std::vector<std::pair<std::string, QByteArray>> files;
    for (int i = 0; i < 50; ++i) files.push_back({"n/" + std::to_string(i), QByteArray("same")});
    const QString p = make_pack(dir_ + "/a.pak", files);
    const auto opened = fmt::PackFile::open(p.toStdString(), TEST_PASS);
    std::set<pak::crypto::Nonce> nonces;
    std::set<QByteArray> cipher;
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    nonces.insert(pak::crypto::Nonce{});
    for (const auto& e : opened->entries()) {
        EXPECT_TRUE(nonces.insert(e.nonce).second);
        cipher.insert(all.mid(static_cast<qsizetype>(e.offset), static_cast<qsizetype>(e.size)));
    }
    EXPECT_EQ(cipher.size(), 50u);  // equal plaintexts, different ciphertexts

    // The writer refuses keys that are not in stored form, and duplicates.
    const QString t = osbn::test::fresh_dir("t");
    write_bytes(t + "/f", "x");
    const std::string fp = (t + "/f").toStdString();
    for (const char* key : {"Upper/case.png", "back\\slash", "/abs", "", "dir/"})
        EXPECT_THROW(fmt::write_pack((dir_ + "/x.pak").toStdString(), {{key, fp}}, TEST_PASS, FAST_ITER),
                     std::runtime_error)
            << key;
    EXPECT_THROW(fmt::write_pack((dir_ + "/x.pak").toStdString(), {{"a", fp}, {"a", fp}}, TEST_PASS, FAST_ITER),
                 std::runtime_error);
}

TEST_F(Packs, NamesDifferingOnlyInCaseCannotBePacked) {
    const QString tree = osbn::test::fresh_dir("tree");
    write_bytes(tree + "/KORVEL/a.png", "1");
    write_bytes(tree + "/korvel/A.png", "2");
    try {
        (void)pak::build::collect_tree(tree.toStdString());
        FAIL() << "collision accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("two files map to the key korvel/a.png"), std::string::npos) << e.what();
    }
}

TEST_F(Packs, DefaultIterationCountRoundTrips) {
    const QString tree = osbn::test::fresh_dir("tree");
    write_bytes(tree + "/a/b.txt", "bee");
    pak::build::build_packs(tree.toStdString(), (dir_ + "/one.pak").toStdString(), TEST_PASS, {});
    const auto p = fmt::PackFile::open((dir_ + "/one.pak").toStdString(), TEST_PASS);
    EXPECT_EQ(p->iterations(), fmt::DEFAULT_ITERATIONS);
    EXPECT_EQ(p->decrypt(p->entries().at(0)), QByteArray("bee"));
}

}  // namespace
