// What a pack's index may claim. The passphrase ships with the program, so anyone can seal an
// index that authenticates: its rows are checked when the pack is opened, before any entry is
// allocated or decrypted.
#include <gtest/gtest.h>

#include <QFile>

#include "base/log.h"
#include "assets/pak_crypto.h"
#include "assets/pak_format.h"
#include "assets/pak_loader.h"
#include "pak_fixture.h"

namespace pak = osbn::pak;
namespace fmt = osbn::pak::format;
namespace crypto = osbn::pak::crypto;
using osbn::test::FAST_ITER;
using osbn::test::TEST_PASS;

namespace {

struct Row {
    std::string key;
    uint64_t offset;  // from the start of the data area
    uint64_t size;
};

void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A pack whose index holds `rows`, sealed with the test passphrase so that it authenticates,
// followed by `data_len` bytes of data; the file is then stretched (sparse) to `file_len` bytes
// past the data area's start when that is longer.
QString forge_pack(const QString& path, const std::vector<Row>& rows, uint64_t data_len, uint64_t file_len = 0) {
    std::string index;
    put(index, rows.size(), 4);
    size_t index_len = 4;
    for (const Row& r : rows) index_len += 2 + r.key.size() + 8 + 8 + crypto::NONCE_SIZE + crypto::TAG_SIZE;
    const uint64_t data_start = fmt::HEADER_SIZE + index_len + crypto::TAG_SIZE;
    for (const Row& r : rows) {
        put(index, r.key.size(), 2);
        index += r.key;
        put(index, data_start + r.offset, 8);
        put(index, r.size, 8);
        index += std::string(crypto::NONCE_SIZE + crypto::TAG_SIZE, '\x01');
    }
    crypto::Salt salt{};
    crypto::random_bytes(salt.data(), salt.size());
    crypto::Nonce nonce{};
    crypto::random_bytes(nonce.data(), nonce.size());
    std::string header(fmt::MAGIC, sizeof(fmt::MAGIC));
    put(header, fmt::VERSION, 4);
    put(header, FAST_ITER, 4);
    header.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    header.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    put(header, 0, 4);
    put(header, index.size(), 8);
    const crypto::Key key = crypto::derive_key(TEST_PASS, salt, FAST_ITER);
    crypto::Tag tag{};
    auto* ip = reinterpret_cast<uint8_t*>(index.data());
    crypto::gcm_encrypt(key, nonce, header, ip, index.size(), ip, tag);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(header.data(), static_cast<qint64>(header.size()));
    f.write(index.data(), static_cast<qint64>(index.size()));
    f.write(reinterpret_cast<const char*>(tag.data()), static_cast<qint64>(tag.size()));
    f.write(QByteArray(static_cast<qsizetype>(data_len), 'd'));
    f.close();
    if (file_len > data_len) EXPECT_TRUE(QFile::resize(path, static_cast<qint64>(data_start + file_len)));
    return path;
}

std::string open_error(const QString& path) {
    try {
        fmt::PackFile::open(path.toStdString(), TEST_PASS);
    } catch (const pak::PackError& e) {
        return e.what();
    }
    return "(opened)";
}

}  // namespace

TEST(PackIndex, RowsThatClaimTooMuchAreRefusedWhenThePackIsOpened) {
    const QString dir = osbn::test::fresh_dir("forged");
    constexpr uint64_t GiB = uint64_t(1) << 30;
    struct Case {
        const char* what;
        std::vector<Row> rows;
        uint64_t data_len, file_len;
        std::string error;  // "" : the pack opens
    } cases[] = {
        {"valid rows", {{"a/one.png", 0, 10}, {"a/two.png", 10, 20}}, 30, 0, ""},
        {"2 GiB entry in a 2 GiB (sparse) pack", {{"big.bin", 0, 2 * GiB}}, 16, 2 * GiB,
         "invalid index (entry big.bin too large)"},
        {"8 GiB entry", {{"big.bin", 0, 8 * GiB}}, 16, 8 * GiB, "invalid index (entry big.bin too large)"},
        {"just over the cap", {{"big.bin", 0, fmt::MAX_ENTRY_BYTES + 1}}, 16, fmt::MAX_ENTRY_BYTES + 1,
         "invalid index (entry big.bin too large)"},
        {"beyond the file", {{"a.png", 0, 100}}, 30, 0, "truncated (entry data of a.png missing)"},
        {"rows sharing their bytes", {{"a.png", 0, 20}, {"b.png", 10, 20}}, 30, 0,
         "invalid index (entries a.png and b.png overlap)"},
        {"many rows claiming one region", {{"a.png", 0, 30}, {"b.png", 0, 30}, {"c.png", 0, 30}}, 30, 0,
         "invalid index (entries a.png and b.png overlap)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = forge_pack(dir + "/x.pak", c.rows, c.data_len, c.file_len);
        EXPECT_EQ(open_error(p), c.error.empty() ? "(opened)" : c.error);
    }
}

TEST(PackIndex, KeysThatCouldLeaveTheirFolderAreRefused) {
    const QString dir = osbn::test::fresh_dir("forged-keys");
    const std::vector<std::string> bad = {
        "a/../b.png", "../b.png", "a/..", "..", "a//b.png", "./a.png", "a/./b.png", "a/.", std::string("a\0b.png", 7),
        "a\tb.png", "a\nb.png", std::string(fmt::MAX_KEY_BYTES + 1, 'k'),
    };
    for (const std::string& key : bad) {
        SCOPED_TRACE(testing::PrintToString(key.substr(0, 40)));
        EXPECT_FALSE(fmt::is_normalized_key(key));
        const QString p = forge_pack(dir + "/k.pak", {{key, 0, 4}}, 4);
        EXPECT_EQ(open_error(p), "invalid index (key not in stored form)");
    }
    for (const std::string& good : {"a..b/c.png", ".hidden/x", "a/b/c.png", "_defaults/x_settings.json"}) {
        EXPECT_TRUE(fmt::is_normalized_key(good)) << good;
        EXPECT_EQ(open_error(forge_pack(dir + "/k.pak", {{good, 0, 4}}, 4)), "(opened)") << good;
    }
}

TEST(PackIndex, AForgedPackIsSkippedAtStartWithoutAllocatingItsClaim) {
    const QString root = osbn::test::fresh_dir("forged-root");
    const QString packs = osbn::test::fresh_dir("forged-packs");
    forge_pack(packs + "/a.pak", {{"huge.bin", 0, uint64_t(8) << 30}}, 16, uint64_t(8) << 30);
    osbn::ConsoleCapture cap;
    osbn::test::init_reader(root, {packs});
    EXPECT_NE(cap.out().find("a.pak skipped (non-fatal): invalid index (entry huge.bin too large)"), std::string::npos)
        << cap.out();
    EXPECT_FALSE(pak::PAK_MODE());
    EXPECT_FALSE(pak::exists("huge.bin"));
}

TEST(PackIndex, ThePackerRefusesWhatAReaderWouldRefuse) {
    const QString dir = osbn::test::fresh_dir("packer-limits");
    const QString big = dir + "/big.bin";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::resize(big, static_cast<qint64>(fmt::MAX_ENTRY_BYTES + 1)));  // sparse: nothing is read
    try {
        fmt::write_pack((dir + "/out.pak").toStdString(), {{"big.bin", big.toStdString()}}, TEST_PASS, FAST_ITER);
        ADD_FAILURE() << "packed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("file too large for a pack entry"), std::string::npos) << e.what();
    }
    const QString small = dir + "/s.bin";
    osbn::test::write_bytes(small, "x");
    for (const char* key : {"a/../b", "a//b", "./a"})
        EXPECT_THROW(fmt::write_pack((dir + "/out.pak").toStdString(), {{key, small.toStdString()}}, TEST_PASS, FAST_ITER),
                     std::runtime_error)
            << key;
    EXPECT_FALSE(QFile::exists(dir + "/out.pak"));
}

TEST(PackIndex, PackJsonNestedTooDeepIsUnreadableInBothModes) {
    const QString root = osbn::test::fresh_dir("deep-root");
    const QString packs = osbn::test::fresh_dir("deep-packs");
    const QByteArray deep = "{\"effects\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    osbn::test::write_bytes(root + "/animations/quillet/core_quillet.json", deep);
    osbn::test::pack_tree(root, packs);
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "plain tree" : "pack");
        osbn::test::init_reader(root, {packs}, TEST_PASS, dev);
        ASSERT_EQ(pak::PAK_MODE(), !dev);
        EXPECT_THROW(pak::load_json("animations/quillet/core_quillet.json"), osbn::json::parse_error);
    }
}
