#include "base/log.h"

#include <QtGlobal>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace osbn {
namespace {

std::mutex g_mutex;
std::deque<std::string> g_ring;
int g_verbose = -1;  // -1: not read yet
bool g_capture = false;
std::string g_cap_out, g_cap_err;

bool verbose_locked() {
    if (g_verbose < 0) {
        const char* v = std::getenv("OSBN_VERBOSE");
        g_verbose = (v && *v) ? 1 : 0;
    }
    return g_verbose == 1;
}

void push_ring_locked(std::string_view text) {
    // A write may hold several lines; the ring keeps complete lines.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        g_ring.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        while (static_cast<int>(g_ring.size()) > LOG_RING_SIZE) g_ring.pop_front();
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

void write_locked(FILE* stream, std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (g_capture) {
        std::string& dst = (stream == stdout) ? g_cap_out : g_cap_err;
        dst.append(line);
        dst.push_back('\n');
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

const std::vector<std::string>& noise_tags() {
    // Chatty per-asset and per-frame diagnostics; they still enter the ring.
    static const std::vector<std::string> tags = {
        "[Variant]", "[Parent]", "[Settings] READ", "[Settings] WROTE", "[VRAM]",
        "[PreInit]", "[Debug2]", "Loaded Layer", "anim_state wired", "Shader compiled OK",
        "mask OK", "blade_mask OK", "gem_mask OK", "Texture OK", "[OriginsPanel]",
    };
    return tags;
}

bool is_noise(std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (verbose_locked()) return false;
    for (const auto& t : noise_tags())
        if (line.find(t) != std::string_view::npos) return true;
    return false;
}

void reload_verbosity() {
    std::lock_guard lock(g_mutex);
    g_verbose = -1;
}

void log(std::string_view line) {
    const bool noise = is_noise(line);
    std::lock_guard lock(g_mutex);
    push_ring_locked(line);
    if (!noise) write_locked(stdout, line);
}

void log_err(std::string_view line) {
    std::lock_guard lock(g_mutex);
    push_ring_locked(line);
    write_locked(stderr, line);
}

std::string get_recent_log(int max_lines) {
    try {
        std::lock_guard lock(g_mutex);
        if (g_ring.empty() || max_lines <= 0) return {};
        size_t n = std::min<size_t>(static_cast<size_t>(max_lines), g_ring.size());
        std::string out;
        for (size_t i = g_ring.size() - n; i < g_ring.size(); ++i) {
            if (i != g_ring.size() - n) out.push_back('\n');
            out += g_ring[i];
        }
        return out;
    } catch (...) {  // the bug report reads the log: a failure here has nowhere to go
        return {};
    }
}

void clear_log_ring() {
    std::lock_guard lock(g_mutex);
    g_ring.clear();
}

ConsoleCapture::ConsoleCapture() {
    std::lock_guard lock(g_mutex);
    g_capture = true;
    g_cap_out.clear();
    g_cap_err.clear();
}
ConsoleCapture::~ConsoleCapture() {
    std::lock_guard lock(g_mutex);
    g_capture = false;
}
std::string ConsoleCapture::out() const {
    std::lock_guard lock(g_mutex);
    return g_cap_out;
}
std::string ConsoleCapture::err() const {
    std::lock_guard lock(g_mutex);
    return g_cap_err;
}

namespace {
void qt_handler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    const std::string text = msg.toStdString();
    if (type == QtDebugMsg || type == QtInfoMsg)
        log(text);
    else
        log_err(text);
}
}  // namespace

void install_qt_message_handler() { qInstallMessageHandler(qt_handler); }

}  // namespace osbn
