#pragma once
// What happens to an error nobody caught.
//
// It is written to standard error under "[FATAL] Uncaught exception:", appended to crash.log in
// the user-data folder (each entry opens with an ISO timestamp line; the file is rotated to
// crash.log.1 once it passes 1 MiB), and the first one of the process shows a critical message
// box, always on the GUI thread. The program does not end: the event loop goes on.
//
// Where errors are caught:
//  - every Qt event delivery (CrashGuardedApplication::notify): slots of queued connections,
//    timer events, paint and input handlers, paintGL;
//  - callbacks wrapped with guarded(...) or run through guard_call(...): timer lambdas and
//    direct slot connections, whose exceptions Qt would otherwise let escape;
//  - thread bodies run through guard_call(...) or start_guarded_thread(...);
//  - anything else reaches std::terminate, whose handler writes the report before the end.
#include <QApplication>

#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace osbn {

// Reports the exception `error` caught in `where` (a short description of the callback).
void report_uncaught(std::exception_ptr error, const std::string& where = {});
// Reports the exception being handled right now (call inside a catch block).
void report_current_exception(const std::string& where = {});

// Installs std::set_terminate. Call early in main; the application class below adds the rest.
void install_crash_hooks();

// Runs `fn`; an exception escaping it is reported and swallowed. Returns true when fn finished.
bool guard_call(const std::string& where, const std::function<void()>& fn);

// Wraps a callback (timer lambda, directly connected slot) so an escaping exception is reported
// and the caller goes on: `connect(timer, &QTimer::timeout, guarded("tick", [&] { ... }));`
template <typename F>
auto guarded(std::string where, F fn) {
    return [where = std::move(where), fn = std::move(fn)](auto&&... args) mutable {
        try {
            // Qt may hand over more arguments than the callback takes (QTimer's private tag).
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                fn(std::forward<decltype(args)>(args)...);
            else
                fn();
        } catch (...) {
            report_current_exception(where);
        }
    };
}

// A std::thread whose body is guarded: an exception is reported and the thread ends quietly.
std::thread start_guarded_thread(std::string where, std::function<void()> fn);

// The Qt application of the program: every event delivery is guarded.
class CrashGuardedApplication : public QApplication {
public:
    CrashGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Path of the crash log (user-data folder); the default is crash.log there.
std::string crash_log_path();
void set_crash_log_path(const std::string& path);  // tests

inline constexpr qint64 CRASH_LOG_LIMIT = 1024 * 1024;

// Who shows the critical box. Default: a non-modal QMessageBox. Tests count calls instead.
// Called at most once per process, on the GUI thread, with the text of the first report.
using CrashBoxPresenter = std::function<void(const std::string& details)>;
void set_crash_box_presenter(CrashBoxPresenter presenter);
// Lets a further report show a box again (tests).
void reset_crash_box_for_tests();

}  // namespace osbn
