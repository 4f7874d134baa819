#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdlib>
#include <memory>

namespace osbn::test {

namespace {
QTemporaryDir& root() {
    static QTemporaryDir dir(QDir::tempPath() + "/osbn-test-XXXXXX");
    return dir;
}
}  // namespace

QString user_data_root() { return root().path() + "/appdata"; }

QString fresh_dir(const QString& name) {
    const QString path = root().path() + "/" + name + "-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

QString source_dir() { return qEnvironmentVariable("OSBN_SOURCE_DIR", QStringLiteral(".")); }
QString binary_dir() { return qEnvironmentVariable("OSBN_BINARY_DIR", QStringLiteral(".")); }
bool has_display() { return qEnvironmentVariableIsSet("DISPLAY") && qEnvironmentVariable("QT_QPA_PLATFORM") == "xcb"; }

size_t count_of(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    if (needle.empty()) return n;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

QString save_artifact(const QImage& image, const QString& name) {
    const QString dir = binary_dir() + "/test-artifacts";
    QDir().mkpath(dir);
    const QString path = dir + "/" + name;
    image.save(path);
    return path;
}

void pump_ms(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool pump_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

bool poll_until(const std::function<bool()>& done, int ms, int step_ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done()) return true;
        QThread::msleep(step_ms);
    }
    return done();
}

}  // namespace osbn::test
