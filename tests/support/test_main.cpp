// main() of every test program: a private user-data folder, then a Qt application, then the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "support/test_support.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Never touch the real user's data: APPDATA decides the user-data folder.
    const QString appdata = osbn::test::user_data_root();
    QDir().mkpath(appdata);
    qputenv("APPDATA", appdata.toUtf8());
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no display
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
