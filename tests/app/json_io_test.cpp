#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/json_io.h"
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
