#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "base/json_io.h"
#include "support/test_support.h"

using namespace osbn;

TEST(JsonIo, KeepsKeyOrderAndSkipsBom) {
    const json j = parse_json("\xEF\xBB\xBF{\"z\": 1, \"a\": {\"y\": 2, \"b\": 3}}");
    EXPECT_EQ(dump_json(j, -1), R"({"z":1,"a":{"y":2,"b":3}})");
    EXPECT_THROW(parse_json("{\"a\": }"), json::parse_error);
}

TEST(JsonIo, AtomicWriteReplacesAndCreatesFolders) {
    const QString dir = test::fresh_dir("jsonio");
    const std::string path = (dir + "/sub/deeper/file.json").toStdString();
    std::string err;
    ASSERT_TRUE(write_json_atomic(path, json{{"k", 1}}, 2, false, &err)) << err;
    ASSERT_TRUE(write_json_atomic(path, json{{"k", 2}, {"name", "é"}}, 2, true, &err)) << err;
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "{\n  \"k\": 2,\n  \"name\": \"\\u00e9\"\n}");
    EXPECT_EQ(read_json_file(path)["k"], 2);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir + "/sub/deeper").entryList(QDir::Files).size(), 1);
}

TEST(JsonIo, AtomicWriteFailsCleanlyOnUnwritableTarget) {
    const QString dir = test::fresh_dir("jsonio-ro");
    QFile blocker(dir + "/notadir");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    std::string err;
    EXPECT_FALSE(write_json_atomic((dir + "/notadir/x.json").toStdString(), json::object(), 2, false, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_THROW(read_json_file((dir + "/missing.json").toStdString()), std::runtime_error);
}

TEST(JsonIo, NestingDeeperThanTheLimitIsUnreadableBeforeAnyValueIsBuilt) {
    auto nested = [](int depth, const std::string& open, const std::string& close, const std::string& head = "",
                     const std::string& tail = "") {
        std::string s = head;
        for (int i = 0; i < depth; ++i) s += open;
        for (int i = 0; i < depth; ++i) s += close;
        return s + tail;
    };
    struct Case {
        const char* what;
        std::string text;
        bool readable;
    } cases[] = {
        {"settings with 50,000-deep variants", nested(50000, "[", "]", "{\"master_scale\":0.4,\"variants\":", "}"), false},
        {"100,000-deep loadout objects", nested(100000, "{\"a\":", "}", "{\"loadout\":", "}"), false},
        {"1,000,000-deep visuals", nested(1000000, "[", "]"), false},
        {"one level over the limit", nested(MAX_JSON_DEPTH + 1, "[", "]"), false},
        {"at the limit", nested(MAX_JSON_DEPTH, "[", "]"), true},
        {"brackets inside strings do not count", "{\"k\": \"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"}",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readable) {
            const json j = parse_json(c.text);
            EXPECT_FALSE(dump_json(j).empty());  // written back without trouble
        } else {
            try {
                (void)parse_json(c.text);
                ADD_FAILURE() << "parsed";
            } catch (const json::parse_error& e) {
                EXPECT_NE(std::string(e.what()).find("nesting deeper than"), std::string::npos) << e.what();
            }
        }
    }
    // A deep file is unreadable for every file reader alike.
    const QString dir = test::fresh_dir("deep");
    QFile f(dir + "/deep.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(nested(50000, "[", "]")));
    f.close();
    EXPECT_THROW(read_json_file((dir + "/deep.json").toStdString()), json::parse_error);
}

TEST(JsonIo, KeepAsideNeverOverwritesAnEarlierCopyAndKeepsEachContentOnce) {
    const QString dir = test::fresh_dir("aside");
    const std::string path = (dir + "/a_settings.json").toStdString();
    auto put = [&](const QByteArray& b) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    };
    auto bytes_of = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    put("first broken {");
    KeptAside a = keep_aside(path);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_TRUE(a.fresh);
    EXPECT_EQ(a.file_name, "a_settings.json.corrupt");
    const KeptAside again = keep_aside(path);  // same bytes: no second copy
    EXPECT_TRUE(again.ok && !again.fresh);
    EXPECT_EQ(again.path, a.path);
    put("[\"second\"]");
    const KeptAside b = keep_aside(path);
    ASSERT_TRUE(b.ok && b.fresh);
    EXPECT_EQ(b.file_name, "a_settings.json.corrupt.2");
    EXPECT_EQ(bytes_of(dir + "/a_settings.json.corrupt"), "first broken {");
    EXPECT_EQ(bytes_of(dir + "/a_settings.json.corrupt.2"), "[\"second\"]");
    EXPECT_EQ(bytes_of(QString::fromStdString(path)), "[\"second\"]") << "the file itself stays until replaced";
    EXPECT_FALSE(keep_aside((dir + "/missing.json").toStdString()).ok);
}
