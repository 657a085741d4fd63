#include "engine/action/Clock.h"

#include "engine/core/Misuse.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {

// How many events ahead the next targets are loaded: they are separate objects far apart in
// memory, and each event touches its own.
constexpr size_t kLoadAhead = 4;

size_t recentSlot(Micros at) {
    // Fibonacci hashing: instants are often multiples of 1000 µs.
    return static_cast<size_t>((static_cast<uint64_t>(at) * 0x9E3779B97F4A7C15ULL) >> 58);
}

}  // namespace

Clock::Clock() = default;

Clock::~Clock() {
    reset();
}

Micros Clock::notBeforeNow(Micros at) const {
    if (at < now_) {
        reportMisuse("schedule: the event's time " + std::to_string(at) +
                         " us is before the clock's " + std::to_string(now_) + " us",
                     "schedule at now() or later; it runs at now()");
        return now_;
    }
    return at;
}

void Clock::schedule(const std::shared_ptr<TimerTarget>& target, Micros at) {
    schedule(*target, at, [&target] { return target; });
}

void Clock::enqueue(TimerTarget& target, Micros at) {
    // Scheduling again drops the earlier event of the same target: only the event with the
    // target's pending order number runs.
    const uint64_t order = order_++;
    target.pendingOrder_ = order;
    target.pending_ = true;
    ++target.queued_;
    ++queuedEvents_;
    Recent& recent = recent_[recentSlot(at)];
    if (recent.at != at) {
        // Likely an instant of its own: one heap node.
        recent = Recent{at, kNoQueue};
        push(Head::single(at, order, &target));
        return;
    }
    uint32_t q = recent.queue;
    if (q == kNoQueue || !queues_[q].inUse() || queues_[q].at != at) {
        // A second event at a recent instant: later ones will follow it into a queue.
        if (freeQueues_.empty()) {
            q = static_cast<uint32_t>(queues_.size());
            queues_.emplace_back();
        } else {
            q = freeQueues_.back();
            freeQueues_.pop_back();
        }
        queues_[q].at = at;
        recent.queue = q;
        push(Head::ofQueue(at, order, q));
    }
    queues_[q].events.push_back(Event{order, &target});
}

void Clock::push(const Head& head) {
    heap_.push_back(head);
    siftUp(heap_.size() - 1);
}

Clock::Event Clock::popFront() {
    Head& top = heap_[0];
    if (!top.isQueue()) {
        const Event e{top.order, top.target()};
        // Events of instants of their own come from all over the heap, and their targets from
        // all over memory. The next few are among the top three levels: the node that has just
        // come up into them starts loading its target now, events before it runs.
        const size_t arrived = popTop();
        if (arrived < heap_.size()) prefetchTarget(heap_[arrived]);
        return e;
    }
    const uint32_t q = top.queue();
    Queue& queue = queues_[q];
    const Event e = queue.events[queue.next++];
    if (queue.inUse()) {
        // The next targets are separate objects far apart in memory: start loading one.
        if (queue.next + kLoadAhead < queue.events.size())
            __builtin_prefetch(queue.events[queue.next + kLoadAhead].target);
        top.order = queue.events[queue.next].order;
    } else {
        // Emptied: the queue goes back to the pool with its storage.
        queue.events.clear();
        queue.next = 0;
        freeQueues_.push_back(q);
        const size_t arrived = popTop();
        if (arrived < heap_.size()) prefetchTarget(heap_[arrived]);
        return e;
    }
    siftDown(0);
    return e;
}

void Clock::prefetchTarget(const Head& head) const {
    const TimerTarget* target =
        head.isQueue() ? queues_[head.queue()].events[queues_[head.queue()].next].target
                       : head.target();
    // The target's own fields, and the lines after them, where an action's state goes on:
    // what a periodic update or a frame switch touches lies within them.
    const char* at = reinterpret_cast<const char*>(target);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + 128);
}

void Clock::siftUp(size_t i) {
    const Head h = heap_[i];
    while (i > 0) {
        size_t parent = (i - 1) / 2;
        if (!before(h, heap_[parent])) break;
        heap_[i] = heap_[parent];
        i = parent;
    }
    heap_[i] = h;
}

void Clock::siftDown(size_t i) {
    const Head h = heap_[i];
    const size_t n = heap_.size();
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && before(heap_[child + 1], heap_[child])) ++child;
        if (!before(heap_[child], h)) break;
        heap_[i] = heap_[child];
        i = child;
    }
    heap_[i] = h;
}

size_t Clock::popTop() {
    // The last node mostly belongs near the bottom again: the hole left at the top moves down
    // along the smaller children to a leaf (one comparison a level), and the last node goes
    // up from there, rarely more than a level or two. Returns where a node came up into the
    // top three levels (indices below 7), if one did.
    const Head h = heap_.back();
    heap_.pop_back();
    const size_t n = heap_.size();
    size_t arrived = SIZE_MAX;
    if (n == 0) return arrived;
    size_t i = 0;
    for (size_t child = 1; child < n; child = 2 * i + 1) {
        if (child + 1 < n && before(heap_[child + 1], heap_[child])) ++child;
        heap_[i] = heap_[child];
        if (i >= 3 && i < 7) arrived = i;
        i = child;
    }
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (!before(h, heap_[parent])) break;
        heap_[i] = heap_[parent];
        i = parent;
    }
    heap_[i] = h;
    if (i < 7) arrived = i;
    return arrived;
}

void Clock::cancel(TimerTarget& target) {
    // The queued event stays where it is and is skipped when its instant comes.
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
    // Lets go of a target once no event of it is queued or running any more.
    struct Taken {
        TimerTarget* target;
        ~Taken() {
            if (target->queued_ == 0 && target->firing_ == 0 && target->held_) {
                auto release = std::move(target->held_);
            }
        }
    };
    while (!heap_.empty() && heap_[0].at <= t) {
        const Micros at = heap_[0].at;
        const Event e = popFront();
        --queuedEvents_;
        Taken taken{e.target};
        TimerTarget& target = *e.target;
        --target.queued_;
        if (!target.pending_ || target.pendingOrder_ != e.order) continue;  // dropped
        target.pending_ = false;
        now_ = at;
        bringContinuous();
        ++eventsRun_;
        ++target.firing_;
        struct Firing {
            TimerTarget& target;
            ~Firing() { --target.firing_; }
        } firing{target};
        target.fire(now_);
        if (afterEvent) afterEvent();
    }
    if (t > now_) now_ = t;
    bringContinuous();
}

void Clock::reset() {
    // Targets are let go of only once the clock is empty: letting go may end an action
    // whose destructor asks the clock for something.
    std::vector<std::shared_ptr<TimerTarget>> release;
    auto drop = [&release](TimerTarget& target) {
        target.queued_ = 0;
        target.pending_ = false;
        // A target running now is let go of when its event returns.
        if (target.held_ && target.firing_ == 0) release.push_back(std::move(target.held_));
    };
    for (const Head& head : heap_) {
        if (!head.isQueue()) drop(*head.target());
    }
    for (const Queue& queue : queues_) {
        for (size_t i = queue.next; i < queue.events.size(); ++i) drop(*queue.events[i].target);
    }
    queues_.clear();
    freeQueues_.clear();
    heap_.clear();
    recent_.fill(Recent{});
    continuous_.clear();
    queuedEvents_ = 0;
    now_ = 0;
    order_ = 0;
    eventsRun_ = 0;
}

}  // namespace engine
