/*
 * Starts the same inner action again each time it reports its end, passing on the end instant so
 * that no time is lost between runs.
 */
#include "engine/action/RepeatForever.h"

#include <stdexcept>

namespace engine {

RepeatForever::RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {
    if (!inner_ || inner_->duration() == 0) {
        throw std::invalid_argument("RepeatForever: the repeated action must take time");
    }
}

void RepeatForever::onStart(Micros t) {
    auto self = shared_from_this();
    inner_->start(target_, t, this);
}

void RepeatForever::onStop() {
    inner_->stop();
}

void RepeatForever::childDone(Action& child, Micros t) {
    auto self = shared_from_this();
    // Without this check, a repeat that was stopped would start its inner action again.
    if (stopped()) return;
    inner_->start(target_, t, this);
}

}  // namespace engine
