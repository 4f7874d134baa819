#include "platform/process_life.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

namespace osbn::platform {

namespace {

// The self-pipe: written by the handler, read on the event loop. Process-wide, like the handlers.
int g_pipe[2] = {-1, -1};

void on_signal(int signal_number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    if (g_pipe[1] >= 0) (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

constexpr int CAUGHT[] = {SIGTERM, SIGINT};

}  // namespace

TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent) {
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    active_ = true;
    for (int s : CAUGHT) active_ = ::sigaction(s, &sa, nullptr) == 0 && active_;
}

TerminationRequests::~TerminationRequests() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : CAUGHT) ::sigaction(s, &sa, nullptr);
}

bool TerminationRequests::active() const { return active_; }

const char* TerminationRequests::name(int signal_number) {
    switch (signal_number) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        default: return "signal";
    }
}

void TerminationRequests::drain() {
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        if (seen_) {
            // Asked again while the orderly shutdown runs (or hangs): end now.
            struct sigaction sa {};
            sa.sa_handler = SIG_DFL;
            sigemptyset(&sa.sa_mask);
            ::sigaction(byte, &sa, nullptr);
            ::raise(byte);
            continue;
        }
        seen_ = true;
        emit requested(byte);
    }
}

bool die_with_parent() {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    return true;
}

}  // namespace osbn::platform
