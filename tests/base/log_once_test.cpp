#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/log_once.h"

using namespace osbn;

namespace {

// What a catch-all at `where` writes when `fail` throws.
std::string caught_line(const std::string& where, void (*fail)()) {
    clear_log_ring();
    try {
        fail();
    } catch (...) {
        log_caught_once("[Test] ", where);
    }
    return get_recent_log();
}

}  // namespace

// A catch-all names the call and the error once; the same error again stays quiet, a different
// one is a new failure, and every call site has its own cause.
TEST(LogCaughtOnce, OneLinePerCallAndError) {
    ConsoleCapture cap;
    struct Case {
        const char* where;
        void (*fail)();
        std::string expected;
    };
    const Case cases[] = {
        {"send", [] { throw std::runtime_error("pipe gone"); }, "[Test] send failed: pipe gone"},
        {"send", [] { throw std::runtime_error("pipe gone"); }, ""},
        {"send", [] { throw 7; }, "[Test] send failed: unknown error"},
        {"send", [] { throw std::runtime_error("pipe gone"); }, "[Test] send failed: pipe gone"},
        {"play", [] { throw std::runtime_error("pipe gone"); }, "[Test] play failed: pipe gone"},
        {"play", [] { throw std::runtime_error("pipe gone"); }, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(caught_line(c.where, c.fail), c.expected) << c.where;
}

TEST(LogCaughtOnce, ManyThreadsFailingAlikeWriteOneLine) {
    ConsoleCapture cap;
    clear_log_ring();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                try {
                    throw std::runtime_error("busy");
                } catch (...) {
                    log_caught_once("[Test] ", "threads");
                }
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(get_recent_log(), "[Test] threads failed: busy");
}
