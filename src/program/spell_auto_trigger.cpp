#include "program/spell_auto_trigger.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/debounced_writer.h"
#include "base/log.h"

namespace osbn {

SpellAutoTrigger::SpellAutoTrigger(Lookup lookup, Clock clock, unsigned seed)
    : lookup_(std::move(lookup)), clock_(std::move(clock)), rng_(seed) {
    if (!clock_) clock_ = &DebouncedSettingsWriter::monotonic_seconds;
}

double SpellAutoTrigger::draw_time(double now, const SpellFragmentControl::Fragment& f) {
    double lo = std::isfinite(f.auto_min_s) ? std::max(0.0, f.auto_min_s) : 20.0;
    double hi = std::isfinite(f.auto_max_s) ? std::max(0.0, f.auto_max_s) : 60.0;
    if (hi < lo) std::swap(lo, hi);
    return now + std::uniform_real_distribution<double>(lo, std::nextafter(hi, hi + 1.0))(rng_);
}

void SpellAutoTrigger::tick() {
    SpellFragmentControl* ctl = lookup_ ? lookup_() : nullptr;
    if (!ctl) return;
    const double now = clock_();
    std::set<std::string> seen;
    for (const auto& f : ctl->enabled_fragments()) {
        seen.insert(f.name);
        auto [it, fresh] = plans_.try_emplace(f.name);
        Plan& plan = it->second;
        if (fresh) plan.next = draw_time(now, f);
        const bool flying = ctl->state(f.name) == "flying";
        if (plan.flying && !flying) plan.next = draw_time(now, f);  // the flight ended: wait afresh
        plan.flying = flying;
        if (!flying && now >= plan.next) {
            ctl->trigger(f.name);
            // Should the renderer not start a flight, this still keeps it from firing every tick.
            plan.next = draw_time(now, f);
            plan.flying = true;
        }
    }
    // Fragments that were disabled lose their plan; when re-enabled they wait afresh.
    for (auto it = plans_.begin(); it != plans_.end();) it = seen.count(it->first) ? std::next(it) : plans_.erase(it);
}

void SpellAutoTrigger::on_f9() {
    SpellFragmentControl* ctl = lookup_ ? lookup_() : nullptr;
    if (!ctl) return;
    if (ctl->any_flying()) {
        const std::optional<bool> loop = ctl->loop_override();
        if (!(loop.has_value() && !*loop)) {
            ctl->set_loop(false);
            log("[SpellFragment] F9: looping off — will stop after the current flight");
        }
        return;
    }
    ctl->trigger({});
    log("[SpellFragment] F9: triggered");
}

std::optional<double> SpellAutoTrigger::next_time(const std::string& name) const {
    const auto it = plans_.find(name);
    if (it == plans_.end()) return std::nullopt;
    return it->second.next;
}

}  // namespace osbn
