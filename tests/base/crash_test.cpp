// Uncaught errors: reported on stderr and in crash.log, one box on the GUI thread, loop goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <stdexcept>

#include "base/crash.h"
#include "base/log.h"
#include "support/test_support.h"

using namespace osbn;

namespace {

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


struct CrashFixture : ::testing::Test {
    QString dir;
    std::string log_path;
    int boxes = 0;
    bool box_on_gui_thread = true;
    std::string box_text;
    void SetUp() override {
        dir = test::fresh_dir("crash");
        log_path = (dir + "/crash.log").toStdString();
        set_crash_log_path(log_path);
        reset_crash_box_for_tests();
        set_crash_box_presenter([this](const std::string& details) {
            ++boxes;
            box_text = details;
            box_on_gui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
    void TearDown() override {
        set_crash_box_presenter({});
        set_crash_log_path({});
    }
};

}  // namespace

TEST_F(CrashFixture, ThrowingSlotAndThrowingThreadAreReportedAndTheLoopGoesOn) {
    ConsoleCapture cap;
    // A timer slot that throws, delivered through the application's event dispatch.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 1) throw std::runtime_error("slot went wrong");
    });
    timer.start();
    test::pump_until([&] { return ticks >= 5; });
    EXPECT_GE(ticks, 5) << "the timer kept firing after its slot threw";

    // A worker thread whose body throws.
    std::thread worker = start_guarded_thread("test worker", [] { throw std::logic_error("thread went wrong"); });
    worker.join();
    test::pump_until([&] { return boxes > 0; });
    QCoreApplication::processEvents();

    const std::string err = cap.err();
    EXPECT_NE(err.find("[FATAL] Uncaught exception:"), std::string::npos);
    EXPECT_NE(err.find("std::runtime_error: slot went wrong"), std::string::npos) << err;
    EXPECT_NE(err.find("std::logic_error: thread went wrong"), std::string::npos) << err;
    EXPECT_NE(err.find("in test worker"), std::string::npos);

    const QByteArray file = read_all(QString::fromStdString(log_path));
    EXPECT_TRUE(file.contains("slot went wrong"));
    EXPECT_TRUE(file.contains("thread went wrong"));
    EXPECT_EQ(file.count("[FATAL] Uncaught exception:"), 2);
    // Each entry opens with an ISO timestamp line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d")).match(QString::fromUtf8(file)).hasMatch())
        << file.left(80).toStdString();

    EXPECT_EQ(boxes, 1) << "one box per process";
    EXPECT_TRUE(box_on_gui_thread);
    EXPECT_NE(box_text.find("slot went wrong"), std::string::npos) << "the box shows the first report";
}

TEST_F(CrashFixture, BoxFromAWorkerThreadIsPostedToTheGuiThread) {
    ConsoleCapture cap;
    std::thread worker = start_guarded_thread("worker", [] { throw 42; });
    worker.join();
    EXPECT_EQ(boxes, 0) << "not shown on the worker thread";
    test::pump_until([&] { return boxes > 0; });
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(box_on_gui_thread);
    EXPECT_NE(cap.err().find("int"), std::string::npos) << "non-std exceptions are named by type";
}

TEST_F(CrashFixture, GuardedCallbackReportsAndReturns) {
    ConsoleCapture cap;
    auto cb = guarded("step", [](int x) {
        if (x > 1) throw std::runtime_error("too big");
    });
    cb(1);
    cb(2);
    EXPECT_FALSE(guard_call("call", [] { throw std::runtime_error("x"); }));
    EXPECT_TRUE(guard_call("call", [] {}));
    EXPECT_NE(cap.err().find("in step"), std::string::npos);
    EXPECT_NE(cap.err().find("too big"), std::string::npos);
}

TEST_F(CrashFixture, CrashLogRotatesPastOneMebibyte) {
    ConsoleCapture cap;
    {
        QFile f(QString::fromStdString(log_path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(CRASH_LOG_LIMIT + 10, 'x'));
    }
    report_uncaught(std::make_exception_ptr(std::runtime_error("after rotation")), "test");
    const QByteArray current = read_all(QString::fromStdString(log_path));
    const QByteArray old = read_all(QString::fromStdString(log_path) + ".1");
    EXPECT_EQ(old.size(), CRASH_LOG_LIMIT + 10);
    EXPECT_TRUE(current.contains("after rotation"));
    EXPECT_LT(current.size(), 64 * 1024);
}

// An exception that nothing catches ends the process through std::terminate; the record is
// still written first.
TEST(CrashTerminate, UncaughtExceptionInARawThreadIsRecordedBeforeTheEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child re-runs this body in a new process: the path must be the same in both.
    const QString dir = test::binary_dir() + "/test-artifacts";
    QDir().mkpath(dir);
    const std::string path = (dir + "/terminate-crash.log").toStdString();
    QFile::remove(QString::fromStdString(path));
    EXPECT_DEATH(
        {
            set_crash_log_path(path);
            install_crash_hooks();
            std::thread([] { throw std::runtime_error("nobody caught me"); }).join();
        },
        "\\[FATAL\\] Uncaught exception:(.|\n)*nobody caught me");
    EXPECT_TRUE(read_all(QString::fromStdString(path)).contains("nobody caught me"));
}
