/*
 * Waits by means of a single clock event at start plus duration; stopping cancels it, and a
 * duration of zero or less ends at once.
 */
#include "engine/action/Delay.h"

#include "engine/core/Director.h"

namespace engine {

void Delay::onStart(Micros t) {
    if (duration_ <= 0) {
        done(t);
        return;
    }
    Director::get().clock().schedule(*this, t + duration_, [this] {
        return std::shared_ptr<TimerTarget>(shared_from_this(), this);
    });
}

void Delay::onStop() {
    Director::get().clock().cancel(*this);
}

}  // namespace engine
