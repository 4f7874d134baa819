// Hotkey pollers (press edges, order, developer-key gating, failures) and the spell-fragment
// auto-trigger, with a scripted key state.
#include <gtest/gtest.h>

#include <QTimer>

#include <map>
#include <stdexcept>

#include "base/crash.h"
#include "base/environment.h"
#include "program/hotkeys.h"
#include "base/log.h"
#include "program/spell_auto_trigger.h"

using namespace osbn;
using platform::Key;

namespace {
struct ScriptedKeys {
    std::map<Key, bool> down;
    KeyStateFn fn() {
        return [this](Key k) { return down[k]; };
    }
};
}  // namespace

TEST(KeyEdge, ActsOncePerPress) {
    KeyEdge edge;
    const bool states[] = {false, true, true, true, false, true, false, false};
    const bool expect[] = {false, true, false, false, false, true, false, false};
    for (size_t i = 0; i < std::size(states); ++i) EXPECT_EQ(edge.update(states[i]), expect[i]) << i;
}

TEST(HotkeyTimer, F10HeldTogglesOnceAndAgainAfterRelease) {
    ScriptedKeys keys;
    HotkeyTimer hk(nullptr, keys.fn());
    EXPECT_EQ(hk.timer()->interval(), 16);
    int toggles = 0;
    QObject::connect(&hk, &HotkeyTimer::f10_pressed, [&] { ++toggles; });
    keys.down[Key::F10] = true;
    for (int i = 0; i < 10; ++i) hk.tick();
    EXPECT_EQ(toggles, 1);
    keys.down[Key::F10] = false;
    hk.tick();
    keys.down[Key::F10] = true;
    hk.tick();
    EXPECT_EQ(toggles, 2);
}

TEST(HotkeyTimer, DevKeysArePolledOnlyWhenEnabledInTheirOrder) {
    EXPECT_TRUE(compute_dev_capture_keys(true, nullptr));
    EXPECT_TRUE(compute_dev_capture_keys(false, "1"));
    EXPECT_FALSE(compute_dev_capture_keys(false, "true"));
    EXPECT_FALSE(compute_dev_capture_keys(false, "01"));
    EXPECT_FALSE(compute_dev_capture_keys(false, nullptr));

    std::string order;
    auto mark = [&](const char* s) { return [&order, s] { order += s; order += ' '; }; };
    DevKeyActions actions{mark("F12"), mark("F9"), mark("F8"), mark("F6"), mark("F5"), mark("F4"), mark("F3"), mark("F2")};
    ScriptedKeys keys;
    for (Key k : {Key::F2, Key::F3, Key::F4, Key::F5, Key::F6, Key::F7, Key::F8, Key::F9, Key::F10, Key::F11, Key::F12})
        keys.down[k] = true;

    {
        ConsoleCapture cap;
        HotkeyTimer off(nullptr, keys.fn());
        off.add_dev_key_pollers(false, actions);
        off.tick();
        EXPECT_EQ(order, "");
        EXPECT_EQ(cap.out(), "");
    }
    ConsoleCapture cap;
    HotkeyTimer on(nullptr, keys.fn());
    std::string f10;
    QObject::connect(&on, &HotkeyTimer::f10_pressed, [&] { order += "F10 "; });
    on.add_dev_key_pollers(true, actions);
    on.add_tick("after", [&] { order += "tick "; });
    on.tick();
    EXPECT_EQ(order, "F10 F12 F9 F8 F6 F5 F4 F3 F2 tick ");
    EXPECT_EQ(cap.out(), "[Hotkey] DEV keys ENABLED (F2-F6, F8, F9, F12)\n");
}

TEST(HotkeyTimer, AFailingActionIsLoggedAndPollingGoesOn) {
    set_crash_box_presenter([](const std::string&) {});
    ScriptedKeys keys;
    HotkeyTimer hk(nullptr, keys.fn());
    DevKeyActions a;
    a.f3 = [] { throw std::runtime_error("no character"); };
    a.f9 = [] { throw std::runtime_error("f9 broke"); };
    int ticks = 0;
    hk.add_dev_key_pollers(true, a);
    hk.add_tick("count", [&] { ++ticks; });
    ConsoleCapture cap;
    keys.down[Key::F3] = keys.down[Key::F9] = true;
    hk.tick();
    hk.tick();
    EXPECT_EQ(ticks, 2);
    EXPECT_NE(cap.out().find("[Hotkey] F3 portrait failed: no character"), std::string::npos) << cap.out();
    EXPECT_NE(cap.err().find("f9 broke"), std::string::npos) << "unnamed failures go to the crash report";
    set_crash_box_presenter({});
}

namespace {
struct FakeFragments : SpellFragmentControl {
    std::vector<Fragment> frags;
    std::map<std::string, std::string> states;
    std::optional<bool> loop;
    std::vector<std::string> triggered;
    std::vector<Fragment> enabled_fragments() const override { return frags; }
    std::string state(const std::string& n) const override {
        auto it = states.find(n);
        return it == states.end() ? "idle" : it->second;
    }
    bool any_flying() const override {
        for (auto& [k, v] : states)
            if (v == "flying") return true;
        return false;
    }
    std::optional<bool> loop_override() const override { return loop; }
    void trigger(const std::string& name) override {
        triggered.push_back(name.empty() ? "*" : name);
        if (!name.empty()) states[name] = "flying";
    }
    void set_loop(bool enabled) override { loop = enabled; }
};
}  // namespace

TEST(SpellAutoTrigger, TriggersWhenDueAndWaitsAfreshAfterAFlight) {
    FakeFragments fake;
    fake.frags = {{"star_a", 2.0, 4.0}, {"star_b", 10.0, 10.0}};
    double now = 100.0;
    bool present = true;
    SpellAutoTrigger auto_trigger([&]() -> SpellFragmentControl* { return present ? &fake : nullptr; },
                                  [&] { return now; }, 7);
    auto_trigger.tick();
    const double next_a = *auto_trigger.next_time("star_a");
    EXPECT_GE(next_a, 102.0);
    EXPECT_LE(next_a, 104.0);
    EXPECT_DOUBLE_EQ(*auto_trigger.next_time("star_b"), 110.0);
    EXPECT_TRUE(fake.triggered.empty());

    now = next_a;
    auto_trigger.tick();
    EXPECT_EQ(fake.triggered, std::vector<std::string>{"star_a"});
    now += 50;  // long flight: never re-triggered while flying
    fake.states["star_b"] = "flying";
    auto_trigger.tick();
    EXPECT_EQ(fake.triggered.size(), 1u);

    fake.states["star_a"] = "idle";  // the flight ended: a new wait starts now
    auto_trigger.tick();
    EXPECT_GE(*auto_trigger.next_time("star_a"), now + 2.0);
    EXPECT_EQ(fake.triggered.size(), 1u);

    present = false;  // no renderer: nothing happens
    now += 1000;
    auto_trigger.tick();
    EXPECT_EQ(fake.triggered.size(), 1u);

    fake.frags.pop_back();  // disabled fragments lose their schedule
    present = true;
    auto_trigger.tick();
    EXPECT_FALSE(auto_trigger.next_time("star_b").has_value());
}

TEST(SpellAutoTrigger, F9TriggersAllOrStopsLooping) {
    FakeFragments fake;
    SpellAutoTrigger t([&] { return &fake; }, [] { return 0.0; });
    ConsoleCapture cap;
    t.on_f9();
    EXPECT_EQ(fake.triggered, std::vector<std::string>{"*"});
    fake.states["a"] = "flying";
    t.on_f9();
    EXPECT_EQ(fake.loop, std::optional<bool>(false));
    const std::string before = cap.out();
    t.on_f9();  // already off: no second call, no second line
    EXPECT_EQ(cap.out(), before);
    EXPECT_EQ(fake.triggered.size(), 1u);
}
