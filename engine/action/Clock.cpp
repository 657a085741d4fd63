#include "engine/action/Clock.h"

#include "engine/core/Misuse.h"

#include <algorithm>
#include <string>

namespace engine {

void Clock::schedule(const std::shared_ptr<TimerTarget>& target, Micros at) {
    // Scheduling again drops the earlier event of the same target.
    if (at < now_) {
        reportMisuse("schedule: the event's time " + std::to_string(at) +
                         " us is before the clock's " + std::to_string(now_) + " us",
                     "schedule at now() or later; it runs at now()");
        at = now_;
    }
    ++target->generation_;
    target->pending_ = true;
    heap_.push(Entry{at, seq_++, target->generation_, target});
}

void Clock::cancel(TimerTarget& target) {
    ++target.generation_;
    target.pending_ = false;
}

void Clock::addContinuous(Continuous* c) {
    continuous_.push_back(c);
}

void Clock::removeContinuous(Continuous* c) {
    auto it = std::find(continuous_.begin(), continuous_.end(), c);
    if (it != continuous_.end()) continuous_.erase(it);
}

void Clock::bringContinuous() {
    // Bringing an action to the time only sets its node's values: it never adds or removes
    // a continuous action, so the list can be walked as it is.
    for (Continuous* c : continuous_) c->bringTo(now_);
}

void Clock::advanceTo(Micros t, const std::function<void()>& afterEvent) {
    while (!heap_.empty() && heap_.top().at <= t) {
        Entry e = heap_.top();
        heap_.pop();
        if (e.generation != e.target->generation_) continue;  // cancelled or rescheduled
        e.target->pending_ = false;
        now_ = e.at;
        bringContinuous();
        ++eventsRun_;
        e.target->fire(now_);
        if (afterEvent) afterEvent();
    }
    if (t > now_) now_ = t;
    bringContinuous();
}

void Clock::reset() {
    heap_ = {};
    continuous_.clear();
    now_ = 0;
    seq_ = 0;
    eventsRun_ = 0;
}

}  // namespace engine
