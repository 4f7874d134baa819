// The data reader: silent first pass, one payload per change, paths swapped while running.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <filesystem>

#include "base/data_reader.h"
#include "support/test_support.h"

using namespace osbn;

namespace {
void write_file(const QString& path, const QByteArray& bytes, int mtime_offset_s) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // Distinct modification times, whatever the file system's resolution.
    std::filesystem::last_write_time(path.toStdString(),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(mtime_offset_s));
}
bool spin_until(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}
}  // namespace

TEST(DataReader, ReportsChangesButNotTheFirstPass) {
    const QString dir = test::fresh_dir("reader");
    const QString state = dir + "/overlay_state.json", visuals = dir + "/visuals.json", hunter = dir + "/k.json";
    write_file(state, "{\"a\":1}", 0);
    write_file(hunter, "{}", 0);
    DataReaderThread reader(state.toStdString(), visuals.toStdString(), hunter.toStdString(), 0.01);
    std::vector<QVariantMap> got;
    QObject receiver;  // lives on the GUI thread: the signal arrives queued there
    QObject::connect(&reader, &DataReaderThread::data_received, &receiver, [&](const QVariantMap& p) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        got.push_back(p);
    });
    reader.start();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.empty()) << "existing files are only recorded at first";

    write_file(visuals, "{\"v\": \"é\"}", 5);  // appears: counts as changed
    write_file(hunter, "{\"b\":2}", 5);
    ASSERT_TRUE(spin_until([&] { return !got.empty(); }));
    QThread::msleep(50);
    QCoreApplication::processEvents();
    QVariantMap all;
    for (const auto& p : got)
        for (auto it = p.begin(); it != p.end(); ++it) all.insert(it.key(), it.value());
    EXPECT_EQ(all.value("visuals").toString(), QString::fromUtf8("{\"v\": \"é\"}"));
    EXPECT_EQ(all.value("hunter").toString(), "{\"b\":2}");
    EXPECT_FALSE(all.contains("state"));

    // A new settings path while running: its file is read at the next poll.
    got.clear();
    const QString other = dir + "/q.json";
    write_file(other, "{\"q\":1}", 10);
    reader.set_hunter_path(other.toStdString());
    ASSERT_TRUE(spin_until([&] { return !got.empty(); }));
    EXPECT_EQ(got.front().value("hunter").toString(), "{\"q\":1}");

    reader.stop();
    EXPECT_TRUE(reader.wait(2000));
}
