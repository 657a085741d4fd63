// The one simulated clock. Events run in order of time; events at the same instant run in
// the order in which they were scheduled. Continuous actions (moves, scales, fades) are
// brought to each event's instant before it runs.
//
// Every event gets the next order number, so the events of one instant, appended to a queue,
// stay in order by themselves. A heap keyed by (instant, order number of the first event)
// holds single events and such queues and merges them into the one exact order of (instant,
// order). The design makes shared instants the rule (updates registered together tick
// together): then the heap holds a handful of queues and most events cost an append and a
// read in order. An instant of its own costs what a plain heap costs: O(log pending) per event.
#pragma once

#include "engine/core/Time.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Something that a clock event calls. One target has at most one pending event: scheduling
// it again, or cancelling, drops the earlier one.
class TimerTarget {
public:
    TimerTarget() = default;
    TimerTarget(const TimerTarget&) = delete;
    TimerTarget& operator=(const TimerTarget&) = delete;
    virtual ~TimerTarget() = default;
    virtual void fire(Micros t) = 0;

private:
    friend class Clock;
    // The queues hold plain pointers; the clock holds the target itself while any of its
    // events, pending or dropped, is still queued (and while it fires), so that an event
    // never outlives its target.
    std::shared_ptr<TimerTarget> held_;
    uint64_t pendingOrder_ = 0;  // the order number of the pending event
    uint32_t queued_ = 0;        // this target's events in the queues, dropped ones included
    uint32_t firing_ = 0;        // events of this target running now (nested clocks)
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
    Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    ~Clock();

    Micros now() const { return now_; }

    void schedule(const std::shared_ptr<TimerTarget>& target, Micros at);
    // The same for a target that is part of a larger shared object (an action): `share` gives
    // a pointer that keeps it alive, and is asked only when the clock does not hold the target
    // already (an action that waits again from inside its own event costs no reference count).
    template <class Share>
    void schedule(TimerTarget& target, Micros at, const Share& share) {
        at = notBeforeNow(at);
        if (!target.held_) target.held_ = share();
        enqueue(target, at);
    }
    void cancel(TimerTarget& target);
    bool isPending(const TimerTarget& target) const { return target.pending_; }

    void addContinuous(Continuous* c);
    void removeContinuous(Continuous* c);

    // Runs every event due at or before `t`, then sets the time to `t`. `afterEvent` runs
    // after each event (deferred scene replacement, freeing removed nodes).
    void advanceTo(Micros t, const std::function<void()>& afterEvent = {});
    // Brings every continuous action to the current time.
    void bringContinuous();

    // Queued events, dropped ones included until their instant comes.
    size_t pendingEvents() const { return queuedEvents_; }
    uint64_t eventsRun() const { return eventsRun_; }
    // Drops every event and continuous action, and sets the time back to 0.
    void reset();

private:
    struct Event {
        uint64_t order;
        TimerTarget* target;
    };
    // The events of one instant after its first, in order; `next` is the first not yet taken.
    struct Queue {
        Micros at = 0;
        size_t next = 0;
        std::vector<Event> events;
        bool inUse() const { return next < events.size(); }
    };
    static constexpr uint32_t kNoQueue = UINT32_MAX;
    // A heap node: one event, or a queue with its first event's key kept here, so that
    // sifting never leaves the heap's own array. The target's address or the queue's index
    // share one word (a target is aligned, so its low bit tells them apart): three words
    // a node, as small as a plain heap's.
    struct Head {
        Micros at;
        uint64_t order;
        uintptr_t item;

        static Head single(Micros at, uint64_t order, TimerTarget* target) {
            return {at, order, reinterpret_cast<uintptr_t>(target)};
        }
        static Head ofQueue(Micros at, uint64_t order, uint32_t queue) {
            return {at, order, (static_cast<uintptr_t>(queue) << 1) | 1};
        }
        bool isQueue() const { return (item & 1) != 0; }
        TimerTarget* target() const {
            // NOLINTNEXTLINE(performance-no-int-to-ptr): the word was made from this address
            return reinterpret_cast<TimerTarget*>(item);
        }
        uint32_t queue() const { return static_cast<uint32_t>(item >> 1); }
    };
    static_assert(alignof(TimerTarget) >= 2);
    static bool before(const Head& a, const Head& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    }
    // An instant seen lately, and its queue once a second event came for it.
    struct Recent {
        Micros at = -1;
        uint32_t queue = kNoQueue;
    };

    Micros notBeforeNow(Micros at) const;
    void enqueue(TimerTarget& target, Micros at);
    void push(const Head& head);
    // Takes the first event off the heap.
    Event popFront();
    void prefetchTarget(const Head& head) const;
    void siftUp(size_t i);
    void siftDown(size_t i);
    // Removes the top node.
    size_t popTop();

    std::vector<Queue> queues_;
    std::vector<uint32_t> freeQueues_;
    std::vector<Head> heap_;
    // Instants seen lately, by a hash of the instant: a miss only starts a second queue for
    // the same instant, which the heap merges in order anyway.
    static constexpr size_t kRecent = 64;  // the slot is the hash's top 6 bits
    std::array<Recent, kRecent> recent_{};
    std::vector<Continuous*> continuous_;
    size_t queuedEvents_ = 0;
    Micros now_ = 0;
    uint64_t order_ = 0;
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
