// The one simulated clock. Events run in order of time; events at the same instant run in
// the order in which they were scheduled. Continuous actions (moves, scales, fades) are
// brought to each event's instant before it runs. Cost per event is O(log live timers).
#pragma once

#include "engine/core/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace engine {

// Something that a clock event calls. One target has at most one pending event: scheduling
// it again, or cancelling, drops the earlier one.
class TimerTarget {
public:
    virtual ~TimerTarget() = default;
    virtual void fire(Micros t) = 0;

private:
    friend class Clock;
    uint64_t generation_ = 0;
    bool pending_ = false;
};

// Something brought to each event's instant and to the frame time before drawing.
class Continuous {
public:
    virtual ~Continuous() = default;
    virtual void bringTo(Micros t) = 0;
};

class Clock {
public:
    Micros now() const { return now_; }

    void schedule(const std::shared_ptr<TimerTarget>& target, Micros at);
    void cancel(TimerTarget& target);
    bool isPending(const TimerTarget& target) const { return target.pending_; }

    void addContinuous(Continuous* c);
    void removeContinuous(Continuous* c);

    // Runs every event due at or before `t`, then sets the time to `t`. `afterEvent` runs
    // after each event (deferred scene replacement, freeing removed nodes).
    void advanceTo(Micros t, const std::function<void()>& afterEvent = {});
    // Brings every continuous action to the current time.
    void bringContinuous();

    size_t pendingEvents() const { return heap_.size(); }
    uint64_t eventsRun() const { return eventsRun_; }
    // Drops every event and continuous action, and sets the time back to 0.
    void reset();

private:
    struct Entry {
        Micros at;
        uint64_t seq;
        uint64_t generation;
        std::shared_ptr<TimerTarget> target;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.at != b.at ? a.at > b.at : a.seq > b.seq;
        }
    };
    std::priority_queue<Entry, std::vector<Entry>, Later> heap_;
    std::vector<Continuous*> continuous_;
    Micros now_ = 0;
    uint64_t seq_ = 0;
    uint64_t eventsRun_ = 0;
};

// A timer target that calls a function: the simplest one-shot clock event.
class FunctionTimer : public TimerTarget {
public:
    explicit FunctionTimer(std::function<void(Micros)> fn) : fn_(std::move(fn)) {}
    void fire(Micros t) override { fn_(t); }

private:
    std::function<void(Micros)> fn_;
};

}  // namespace engine
