#pragma once
// Tagged log lines ("[Overlay] ..."), the in-memory ring of recent lines and the console filter.
//
// Every line of the program goes through here: it enters the ring (which the bug report
// reads) and then reaches standard output or error. Lines on standard output that carry a
// noise tag are held back from the console unless OSBN_VERBOSE is set to a non-empty value.
#include <string>
#include <string_view>
#include <vector>

namespace osbn {

// Writes one line to standard output (through the noise filter) and the ring.
void log(std::string_view line);
// Writes one line to standard error (never filtered) and the ring.
void log_err(std::string_view line);

// The last `max_lines` lines (default 120) joined by "\n", no trailing line feed; "" when empty.
// Safe to call from any thread while others log.
std::string get_recent_log(int max_lines = 120);

// Capacity of the ring.
inline constexpr int LOG_RING_SIZE = 250;

// Substrings that mark a console-noise line.
const std::vector<std::string>& noise_tags();
// Whether `line` would be held back from the console with the current verbosity.
bool is_noise(std::string_view line);
// Re-reads OSBN_VERBOSE (tests flip it); normally read once.
void reload_verbosity();

// Routes Qt's own messages (qDebug, qWarning, ...) into the ring and stderr.
void install_qt_message_handler();

// For tests: capture what reaches the console instead of writing it.
struct ConsoleCapture {
    ConsoleCapture();
    ~ConsoleCapture();
    std::string out() const;
    std::string err() const;
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
};
void clear_log_ring();

}  // namespace osbn
