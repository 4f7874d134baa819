#include "base/crash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <mutex>

#include "base/log.h"
#include "base/paths.h"

namespace osbn {

namespace {

std::mutex g_file_mutex;  // serialises writers of crash.log
std::mutex g_path_mutex;
std::string g_crash_log_override;
std::atomic<bool> g_box_shown{false};
std::mutex g_presenter_mutex;
CrashBoxPresenter g_presenter;

std::string type_name_of_current() {
    const std::type_info* t = abi::__cxa_current_exception_type();
    if (!t) return "unknown exception";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : t->name();
}

// Type and message of an exception pointer.
std::string describe(std::exception_ptr error) {
    if (!error) return "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return type_name_of_current() + ": " + e.what();
    } catch (...) {
        return type_name_of_current();
    }
}

// The stack of the place that caught the error: exceptions carry none of their own, but the
// catching callback narrows it down.
std::string call_stack() {
    void* frames[48];
    const int n = ::backtrace(frames, 48);
    char** symbols = ::backtrace_symbols(frames, n);
    if (!symbols) return {};
    std::string out;
    for (int i = 2; i < n; ++i) {  // skip call_stack and the reporter itself
        out += "  ";
        out += symbols[i];
        out += '\n';
    }
    std::free(symbols);
    return out;
}

void append_crash_log(const std::string& entry) {
    std::lock_guard lock(g_file_mutex);
    const QString path = QString::fromStdString(crash_log_path());
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo info(path);
    if (info.exists() && info.size() > CRASH_LOG_LIMIT) {
        QFile::remove(path + ".1");
        QFile::rename(path, path + ".1");
    }
    QFile f(path);
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly)) {
        std::fprintf(stderr, "[Crash] Could not write %s: %s\n", path.toLocal8Bit().constData(),
                     f.errorString().toLocal8Bit().constData());
        return;
    }
    const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    f.write(stamp + "\n");
    f.write(entry.data(), static_cast<qint64>(entry.size()));
    if (!entry.empty() && entry.back() != '\n') f.write("\n");
    f.write("\n");
}

void show_box_on_gui_thread(const std::string& details) {
    // One box per process, whichever thread failed first. Widgets live on the GUI thread only,
    // and a box opened from inside an event handler would nest an event loop there: always post.
    if (g_box_shown.exchange(true)) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [details] {
            CrashBoxPresenter presenter;
            {
                std::lock_guard lock(g_presenter_mutex);
                presenter = g_presenter;
            }
            if (presenter) {
                presenter(details);
                return;
            }
            if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
            auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Ostrebane"),
                                        QStringLiteral("Ostrebane ran into an unexpected error and keeps running.\n\n"
                                                       "Details were written to:\n%1")
                                            .arg(QString::fromStdString(crash_log_path())));
            box->setDetailedText(QString::fromStdString(details));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setModal(false);
            box->show();
        },
        Qt::QueuedConnection);
}

std::string make_report(const std::string& what, const std::string& where) {
    std::string text = "[FATAL] Uncaught exception:\n";
    if (!where.empty()) text += "  in " + where + "\n";
    text += "  " + what + "\n";
    text += call_stack();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void report(const std::string& what, const std::string& where, bool box) {
    const std::string text = make_report(what, where);
    log_err(text);
    append_crash_log(text);
    if (box) show_box_on_gui_thread(text);
}

[[noreturn]] void on_terminate() {
    static std::atomic<bool> entered{false};
    if (!entered.exchange(true)) {
        const std::exception_ptr error = std::current_exception();
        // The process cannot go on from here; no box, just the record.
        report(error ? describe(error) : std::string("std::terminate called without an active exception"),
               "std::terminate", false);
    }
    std::abort();
}

}  // namespace

void report_uncaught(std::exception_ptr error, const std::string& where) { report(describe(error), where, true); }

void report_current_exception(const std::string& where) { report_uncaught(std::current_exception(), where); }

void install_crash_hooks() { std::set_terminate(on_terminate); }

bool guard_call(const std::string& where, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        report_current_exception(where);
        return false;
    }
}

std::thread start_guarded_thread(std::string where, std::function<void()> fn) {
    return std::thread([where = std::move(where), fn = std::move(fn)] { guard_call(where, fn); });
}

CrashGuardedApplication::CrashGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CrashGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::string where = "event " + std::to_string(static_cast<int>(event ? event->type() : 0));
        if (receiver) {
            where += " to ";
            where += receiver->metaObject()->className();
            if (!receiver->objectName().isEmpty()) where += " '" + receiver->objectName().toStdString() + "'";
        }
        report_current_exception(where);
        return false;
    }
}

std::string crash_log_path() {
    std::lock_guard lock(g_path_mutex);
    if (!g_crash_log_override.empty()) return g_crash_log_override;
    return paths::user_data_dir() + "/crash.log";
}

void set_crash_log_path(const std::string& path) {
    std::lock_guard lock(g_path_mutex);
    g_crash_log_override = path;
}

void set_crash_box_presenter(CrashBoxPresenter presenter) {
    std::lock_guard lock(g_presenter_mutex);
    g_presenter = std::move(presenter);
}

void reset_crash_box_for_tests() { g_box_shown = false; }

}  // namespace osbn
