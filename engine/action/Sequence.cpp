/*
 * Chains steps through their end callbacks: each end moves the shared index on and starts the next
 * step at the same instant, and the last end finishes the sequence.
 */
#include "engine/action/Sequence.h"

#include <stdexcept>

namespace engine {

Sequence::Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {
    for (const auto& s : steps_) {
        if (!s) throw std::invalid_argument("Sequence: a step is null");
    }
}

Micros Sequence::duration() const {
    Micros total = 0;
    for (const auto& s : steps_) {
        // One endless step makes the whole endless; kForever is returned as it is, never added to
        // the total.
        if (s->duration() == kForever) return kForever;
        total += s->duration();
    }
    return total;
}

void Sequence::onStart(Micros t) {
    index_ = 0;
    if (steps_.empty()) {
        done(t);
        return;
    }
    auto self = shared_from_this();
    steps_[0]->start(target_, t, this);
}

void Sequence::onStop() {
    // The index is past the end once the last step is done, or when there are no steps.
    if (index_ < steps_.size()) steps_[index_]->stop();
}

void Sequence::childDone(Action& child, Micros t) {
    auto self = shared_from_this();
    if (stopped()) return;
    ++index_;
    if (index_ >= steps_.size()) {
        done(t);
        return;
    }
    steps_[index_]->start(target_, t, this);
}

}  // namespace engine
