// The app-wide settings store: fresh reads, atomic writes, a corrupt file kept aside.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/app_settings.h"
#include "base/log.h"
#include "support/test_support.h"

using namespace osbn;

namespace {
struct AppSettingsFixture : ::testing::Test {
    QString root;
    QString file;
    void SetUp() override {
        root = test::fresh_dir("appsettings");
        app_settings::set_user_data_dir(root.toStdString());
        file = root + "/json/app_settings.json";
    }
    void write_raw(const QByteArray& bytes) {
        QDir().mkpath(root + "/json");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read_raw(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
}  // namespace

TEST_F(AppSettingsFixture, MissingFileGivesDefaultsAndSetCreatesIt) {
    EXPECT_EQ(app_settings::file_path(), file.toStdString());
    EXPECT_EQ(app_settings::get("welcome_shown", false), json(false));
    EXPECT_FALSE(app_settings::get_bool("mipmaps_enabled", false));
    EXPECT_TRUE(app_settings::set("welcome_shown", true));
    EXPECT_TRUE(app_settings::set("mipmaps_enabled", true));
    EXPECT_TRUE(app_settings::get_bool("welcome_shown", false));
    // Indented, keys in the order they were first written, no temporary left behind.
    EXPECT_EQ(read_raw(file), QByteArray("{\n  \"welcome_shown\": true,\n  \"mipmaps_enabled\": true\n}"));
    EXPECT_EQ(QDir(root + "/json").entryList(QDir::Files), QStringList{"app_settings.json"});
}

TEST_F(AppSettingsFixture, ReadsAfreshEveryCall) {
    write_raw(R"({"mipmaps_enabled": true})");
    EXPECT_TRUE(app_settings::get_bool("mipmaps_enabled", false));
    write_raw(R"({"mipmaps_enabled": false})");
    EXPECT_FALSE(app_settings::get_bool("mipmaps_enabled", true));
    EXPECT_TRUE(app_settings::set("other", 3));
    EXPECT_EQ(app_settings::get("mipmaps_enabled"), json(false)) << "set keeps the other keys";
}

TEST_F(AppSettingsFixture, CorruptFileIsReportedAndKeptAsideBeforeAWrite) {
    for (const QByteArray& bad : {QByteArray("{\"welcome_shown\": tru"), QByteArray("[1, 2]")}) {
        SCOPED_TRACE(bad.toStdString());
        QFile::remove(file + ".bad");
        write_raw(bad);
        ConsoleCapture cap;
        EXPECT_EQ(app_settings::get("welcome_shown", "dflt"), json("dflt"));
        EXPECT_NE(cap.out().find("[AppSettings] could not read"), std::string::npos) << cap.out();
        EXPECT_EQ(read_raw(file), bad) << "a read never touches the file";

        EXPECT_TRUE(app_settings::set("mipmaps_enabled", true));
        EXPECT_EQ(read_raw(file + ".bad"), bad) << "the unreadable file is kept aside";
        EXPECT_NE(cap.out().find("kept aside as"), std::string::npos);
        EXPECT_EQ(app_settings::get("mipmaps_enabled"), json(true));
    }
}

TEST_F(AppSettingsFixture, ASecondBadFileDoesNotOverwriteTheFirstCopy) {
    const QByteArray first = "{\"welcome_shown\": tru", second = "[1, 2]";
    write_raw(first);
    EXPECT_TRUE(app_settings::set("a", 1));
    write_raw(second);
    EXPECT_TRUE(app_settings::set("a", 2));
    EXPECT_EQ(read_raw(file + ".bad"), first);
    EXPECT_EQ(read_raw(file + ".bad.2"), second);
    EXPECT_EQ(app_settings::get("a"), json(2));
}

TEST_F(AppSettingsFixture, FailedWriteIsReportedNotHidden) {
    // A plain file where the json folder should be makes every write fail.
    QFile blocker(root + "/json");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ConsoleCapture cap;
    EXPECT_FALSE(app_settings::set("a", 2));
    EXPECT_NE(cap.out().find("[AppSettings] write failed ("), std::string::npos) << cap.out();
}
