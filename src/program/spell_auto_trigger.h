#pragma once
// Fires spell fragments on their own every now and then, and the F9 developer key.
//
// Works on whatever the overlay host registers as its "spell_fragment" renderer, through the
// small interface below (the host adapts its renderer to it), looked up afresh on every tick so
// a character switch or a missing renderer needs no bookkeeping here.
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace osbn {

class SpellFragmentControl {
public:
    struct Fragment {
        std::string name;        // effect name
        double auto_min_s = 20.0;  // earliest automatic trigger after the last flight, seconds
        double auto_max_s = 60.0;  // latest
    };
    virtual ~SpellFragmentControl() = default;
    // The enabled spell-fragment effects with their auto_min_s / auto_max_s parameters.
    virtual std::vector<Fragment> enabled_fragments() const = 0;
    // Flight state of one fragment (_states): "idle", "flying" or "landed"; "idle" when unknown.
    virtual std::string state(const std::string& name) const = 0;
    // Whether any fragment is flying.
    virtual bool any_flying() const = 0;
    // _loop_override: none, or the flag that replaces every fragment's loop parameter.
    virtual std::optional<bool> loop_override() const = 0;
    // Starts the flight of one fragment, or of every enabled one when `name` is empty.
    virtual void trigger(const std::string& name) = 0;
    virtual void set_loop(bool enabled) = 0;
};

class SpellAutoTrigger {
public:
    using Lookup = std::function<SpellFragmentControl*()>;
    using Clock = std::function<double()>;  // seconds, monotonic

    explicit SpellAutoTrigger(Lookup lookup, Clock clock = {}, unsigned seed = std::random_device{}());

    // One hotkey-timer tick: schedules, notices ended flights, triggers what is due.
    void tick();
    // The F9 developer key: stop looping when a fragment is flying, else trigger them all.
    void on_f9();

    // Next automatic trigger time of a fragment (tests); nullopt when none is scheduled.
    std::optional<double> next_time(const std::string& name) const;

private:
    struct Plan {
        double next = 0.0;
        bool flying = false;
    };
    double draw_time(double now, const SpellFragmentControl::Fragment& f);

    Lookup lookup_;
    Clock clock_;
    std::mt19937 rng_;
    std::map<std::string, Plan> plans_;
};

}  // namespace osbn
