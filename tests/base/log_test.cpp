#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <thread>

#include "base/log.h"

using namespace osbn;

namespace {
struct VerboseEnv {
    explicit VerboseEnv(const char* value) {
        if (value) qputenv("OSBN_VERBOSE", QByteArray(value)); else qunsetenv("OSBN_VERBOSE");
        reload_verbosity();
    }
    ~VerboseEnv() { qunsetenv("OSBN_VERBOSE"); reload_verbosity(); }
};
}  // namespace

TEST(LogRing, KeepsLast250LinesAndJoinsTail) {
    clear_log_ring();
    EXPECT_EQ(get_recent_log(), "");
    ConsoleCapture cap;
    for (int i = 0; i < 300; ++i) log("[Test] line " + std::to_string(i));
    EXPECT_EQ(get_recent_log(2), "[Test] line 298\n[Test] line 299");
    const std::string all = get_recent_log(1000);
    EXPECT_EQ(all.rfind("[Test] line 50\n", 0), 0u) << "oldest kept line is #50";
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 249);
    const std::string tail120 = get_recent_log();
    EXPECT_EQ(std::count(tail120.begin(), tail120.end(), '\n'), 119);
    EXPECT_EQ(get_recent_log(0), "");
}

TEST(LogRing, TakesBothStreamsAndSplitsMultiLineWrites) {
    clear_log_ring();
    ConsoleCapture cap;
    log("[A] out");
    log_err("[B] err one\n[B] err two\n");
    EXPECT_EQ(get_recent_log(), "[A] out\n[B] err one\n[B] err two");
    EXPECT_EQ(cap.err(), "[B] err one\n[B] err two\n");
}

TEST(LogRing, SafeUnderConcurrentWriters) {
    clear_log_ring();
    ConsoleCapture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                log("[T" + std::to_string(t) + "] " + std::to_string(i));
                (void)get_recent_log(120);
            }
        });
    for (auto& th : threads) th.join();
    const std::string tail = get_recent_log(1000);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 249);
}

TEST(ConsoleFilter, NoiseHeldBackUnlessVerbose) {
    struct Case { const char* line; bool noise; };
    const Case cases[] = {
        {"[Variant] cape -> red", true},
        {"[Settings] WROTE to disk (debounced) — master_scale=1.0", true},
        {"[Overlay] Loaded Layer: body", true},
        {"[Lightning] Mask OK", false},          // capital M: not the noise word
        {"[Loadout] slot weapon", false},
        {"[Settings] Saved", false},
        {"x [OriginsPanel] y", true},
    };
    {
        VerboseEnv env(nullptr);
        for (const auto& c : cases) {
            clear_log_ring();
            ConsoleCapture cap;
            log(c.line);
            EXPECT_EQ(cap.out().empty(), c.noise) << c.line;
            EXPECT_EQ(get_recent_log(), c.line) << "ring keeps every line";
        }
    }
    {
        VerboseEnv env("1");
        for (const auto& c : cases) {
            ConsoleCapture cap;
            log(c.line);
            EXPECT_FALSE(cap.out().empty()) << c.line;
        }
    }
    {
        VerboseEnv env("");  // set but empty counts as unset
        ConsoleCapture cap;
        log("[VRAM] 12 MB");
        EXPECT_TRUE(cap.out().empty());
    }
}
