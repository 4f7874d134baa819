// main() of every test program: a private user-data folder, then a Qt application, then the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "base/crash.h"
#include "support/test_support.h"

// NAME=value entries of the test's environment, generated per test program by osbn_test.
extern const char* const osbn_test_environment[];

int main(int argc, char** argv) {
    for (const char* const* kv = osbn_test_environment; *kv; ++kv) {
        const QByteArray entry(*kv);
        const qsizetype eq = entry.indexOf('=');
        if (eq > 0) qputenv(entry.left(eq).constData(), entry.mid(eq + 1));
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Never touch the real user's data: APPDATA decides the user-data folder.
    const QString appdata = osbn::test::user_data_root();
    QDir().mkpath(appdata);
    qputenv("APPDATA", appdata.toUtf8());
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no display
    // The program's own application class: an exception escaping an event handler is reported
    // the way the program reports it.
    osbn::CrashGuardedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
