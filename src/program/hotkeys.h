#pragma once
// The 16 ms hotkey timer of the GUI thread and its key pollers.
//
// Each poller acts once per press: on the tick where its key is down and was up at the tick
// before. The timer runs, in this order, the F10 poller (signal f10_pressed(), which the overlay
// host connects to its request_toggle/toggle_mode), the developer key pollers when the developer
// keys are on (F12, F9, F8, F6, F5, F4, F3, F2), then every tick callback added later (the
// spell-fragment auto-trigger, the bee's wander tick). F7 and F11 are not polled here: the
// summon tick reads them itself.
#include <QObject>

#include <functional>
#include <string>
#include <deque>

#include "platform/keys.h"

class QTimer;

namespace osbn {

// Up→down edge of one key: update() takes the current state and says whether it is a new press.
class KeyEdge {
public:
    bool update(bool down) {
        const bool pressed = down && !was_down_;
        was_down_ = down;
        return pressed;
    }
    bool was_down() const { return was_down_; }

private:
    bool was_down_ = false;
};

using KeyStateFn = std::function<bool(platform::Key)>;

// The actions of the developer keys; an empty one leaves its key unpolled.
struct DevKeyActions {
    std::function<void()> f12;  // toggle_app_capture
    std::function<void()> f9;   // spell fragment: trigger all / stop looping
    std::function<void()> f8;   // SoundManager.reload_worker("F8-hotkey")
    std::function<void()> f6;   // toggle_render_capture
    std::function<void()> f5;   // toggle_render_capture_flowerview
    std::function<void()> f4;   // save_app_screenshot
    std::function<void()> f3;   // save_char_portrait
    std::function<void()> f2;   // save_desktop_screenshot
};

class HotkeyTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int INTERVAL_MS = 16;

    // `key_state` defaults to the system key state.
    explicit HotkeyTimer(QObject* parent = nullptr, KeyStateFn key_state = {});

    // The repeating timer (_hotkey_timer_ref): the power handling stops and restarts it.
    QTimer* timer() const { return timer_; }
    void start();
    void stop();

    // Adds a poller that runs `action` once per press of `key`. An exception escaping the action
    // is logged as `failure_prefix` + its text when a prefix is given, otherwise reported as an
    // uncaught error; polling goes on either way.
    void add_key_poller(platform::Key key, std::function<void()> action, std::string failure_prefix = {});
    // Adds a callback run on every tick after the pollers added before it.
    void add_tick(std::string name, std::function<void()> fn);

    // When `enabled` (DEV_CAPTURE_KEYS): logs "[Hotkey] DEV keys ENABLED (F2-F6, F8, F9, F12)"
    // and adds the developer key pollers in their fixed order. Otherwise does nothing.
    void add_dev_key_pollers(bool enabled, const DevKeyActions& actions);

    // One pass over the pollers and tick callbacks (what each timeout runs).
    void tick();

signals:
    // F10 went down (move mode / click-through toggle).
    void f10_pressed();

private:
    struct Entry {
        std::string name;
        bool is_key = false;
        platform::Key key = platform::Key::F1;
        KeyEdge edge;
        std::function<void()> action;
        std::string failure_prefix;
    };
    QTimer* timer_;
    KeyStateFn key_state_;
    std::deque<Entry> entries_;  // stable addresses: a callback may add entries
};

}  // namespace osbn
