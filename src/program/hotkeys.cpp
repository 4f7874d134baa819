#include "program/hotkeys.h"

#include <QTimer>

#include "base/crash.h"
#include "base/log.h"

namespace osbn {

HotkeyTimer::HotkeyTimer(QObject* parent, KeyStateFn key_state)
    : QObject(parent), timer_(new QTimer(this)), key_state_(std::move(key_state)) {
    if (!key_state_) key_state_ = [](platform::Key k) { return platform::key_down(k); };
    timer_->setInterval(INTERVAL_MS);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &HotkeyTimer::tick);
    add_key_poller(platform::Key::F10, [this] { emit f10_pressed(); });
}

void HotkeyTimer::start() { timer_->start(); }
void HotkeyTimer::stop() { timer_->stop(); }

void HotkeyTimer::add_key_poller(platform::Key key, std::function<void()> action, std::string failure_prefix) {
    Entry e;
    e.name = std::string("poll ") + platform::key_name(key);
    e.is_key = true;
    e.key = key;
    e.action = std::move(action);
    e.failure_prefix = std::move(failure_prefix);
    entries_.push_back(std::move(e));
}

void HotkeyTimer::add_tick(std::string name, std::function<void()> fn) {
    Entry e;
    e.name = std::move(name);
    e.action = std::move(fn);
    entries_.push_back(std::move(e));
}

void HotkeyTimer::add_dev_key_pollers(bool enabled, const DevKeyActions& a) {
    if (!enabled) return;
    log("[Hotkey] DEV keys ENABLED (F2-F6, F8, F9, F12)");
    using platform::Key;
    const struct {
        Key key;
        const std::function<void()>& action;
        const char* prefix;
    } keys[] = {
        {Key::F12, a.f12, "[Hotkey] F12 app-capture failed: "},
        {Key::F9, a.f9, ""},
        {Key::F8, a.f8, ""},
        {Key::F6, a.f6, "[Hotkey] F6 render-capture failed: "},
        {Key::F5, a.f5, "[Hotkey] F5 flower-view capture failed: "},
        {Key::F4, a.f4, "[Hotkey] F4 app-screenshot failed: "},
        {Key::F3, a.f3, "[Hotkey] F3 portrait failed: "},
        {Key::F2, a.f2, "[Hotkey] F2 desktop screenshot failed: "},
    };
    for (const auto& k : keys)
        if (k.action) add_key_poller(k.key, k.action, k.prefix);
}

void HotkeyTimer::tick() {
    // Entries may be added from inside a callback; index, don't iterate.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.is_key) {
            bool down = false;
            try {
                down = key_state_(e.key);
            } catch (...) {
                down = false;  // a failed query counts as not held
            }
            if (!e.edge.update(down)) continue;
        }
        if (!e.action) continue;
        try {
            e.action();
        } catch (const std::exception& ex) {
            if (!entries_[i].failure_prefix.empty()) log(entries_[i].failure_prefix + ex.what());
            else report_current_exception("hotkey timer: " + entries_[i].name);
        } catch (...) {
            if (!entries_[i].failure_prefix.empty()) log(entries_[i].failure_prefix + "unknown error");
            else report_current_exception("hotkey timer: " + entries_[i].name);
        }
    }
}

}  // namespace osbn
