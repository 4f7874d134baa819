// The debounced settings write: one write per burst, deep copy, honest bookkeeping on failure.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "base/debounced_writer.h"
#include "base/log.h"
#include "support/test_support.h"

using namespace osbn;

namespace {
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(DebouncedWriter, BurstBecomesOneWriteOfTheLastCopy) {
    const QString dir = test::fresh_dir("debounce");
    const std::string path = (dir + "/json/korvel_settings.json").toStdString();
    // A wait long enough that a slow (sanitizer) build still sees the burst settle first.
    DebouncedSettingsWriter writer(nullptr, 600);
    EXPECT_EQ(writer.timer(), nullptr) << "no timer before the first write is scheduled";
    int writes = 0;
    QObject::connect(&writer, &DebouncedSettingsWriter::written, [&] { ++writes; });
    ConsoleCapture cap;
    json data = {{"master_scale", 0.5}};
    writer.schedule(path, data);
    data["master_scale"] = 0.75;
    writer.schedule(path, data);
    data["master_scale"] = 9.0;  // after the call: must not leak into the pending copy
    EXPECT_TRUE(writer.has_pending());
    EXPECT_EQ(writer.last_self_save(), 0.0);
    test::pump_ms(30);
    EXPECT_EQ(writes, 0) << "still settling";
    test::pump_ms(1500);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(writer.has_pending());
    EXPECT_EQ(read_all(QString::fromStdString(path)), QByteArray("{\n  \"master_scale\": 0.75\n}"));
    EXPECT_GT(writer.last_self_save(), 0.0);
    EXPECT_TRUE(writer.is_own_recent_write());
    EXPECT_NE(get_recent_log(5).find("[Settings] WROTE to disk (debounced) — master_scale=0.75"), std::string::npos);
    EXPECT_EQ(cap.out().find("[Settings] WROTE"), std::string::npos) << "console noise unless verbose";
}

TEST(DebouncedWriter, FlushNowAndMissingScale) {
    const QString dir = test::fresh_dir("debounce");
    DebouncedSettingsWriter writer(nullptr, 10000);
    EXPECT_FALSE(writer.flush()) << "nothing pending";
    writer.schedule((dir + "/s.json").toStdString(), json{{"a", 1}});
    ConsoleCapture cap;
    EXPECT_TRUE(writer.flush());
    EXPECT_NE(get_recent_log(1).find("master_scale=(missing)"), std::string::npos);
    EXPECT_FALSE(writer.timer()->isActive());
}

TEST(DebouncedWriter, FailedWriteKeepsBookkeepingHonestAndRetriesOnce) {
    const QString dir = test::fresh_dir("debounce");
    {
        QFile blocker(dir + "/blocker");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const std::string bad_path = (dir + "/blocker/s.json").toStdString();
    DebouncedSettingsWriter writer(nullptr, 20);
    ConsoleCapture cap;
    writer.schedule(bad_path, json{{"master_scale", 1.0}});
    EXPECT_FALSE(writer.flush());
    EXPECT_NE(cap.out().find("[Overlay] Warning: Could not save user settings: "), std::string::npos);
    EXPECT_EQ(writer.last_self_save(), 0.0) << "a failed save is not our own change";
    EXPECT_TRUE(writer.has_pending()) << "kept for one retry";
    EXPECT_TRUE(writer.timer()->isActive());
    test::pump_ms(100);
    EXPECT_FALSE(writer.has_pending()) << "dropped after the retry failed too";

    // The retry succeeds when the cause went away.
    QFile::remove(dir + "/blocker");
    writer.schedule(bad_path, json{{"master_scale", 1.0}});
    QDir().mkpath(dir + "/x");
    QFile blocker2(dir + "/blocker");
    ASSERT_TRUE(blocker2.open(QIODevice::WriteOnly));
    blocker2.close();
    EXPECT_FALSE(writer.flush());
    QFile::remove(dir + "/blocker");
    test::pump_ms(100);
    EXPECT_FALSE(writer.has_pending());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(bad_path)));
    EXPECT_GT(writer.last_self_save(), 0.0);
}
