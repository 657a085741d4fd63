#include "engine/action/PeriodicUpdate.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"

#include <stdexcept>

namespace engine {

PeriodicUpdate::PeriodicUpdate(std::function<void()> fn, double intervalSeconds)
    : fn_(std::move(fn)), interval_(toMicros(intervalSeconds)) {
    if (interval_ <= 0) {
        throw std::invalid_argument("PeriodicUpdate: the interval must be at least 1 us");
    }
}

void PeriodicUpdate::onStart(Micros t) {
    waitFrom(t);
}

void PeriodicUpdate::waitFrom(Micros t) {
    Director::get().clock().schedule(*this, t + interval_, [this] {
        return std::shared_ptr<TimerTarget>(shared_from_this(), this);
    });
}

void PeriodicUpdate::fire(Micros t) {
    // The clock holds this action while its event runs, so the call may stop it, remove its
    // node or replace the scene. Stopped (and maybe started again) from inside the call, this
    // run does nothing more.
    const uint64_t run = runId();
    if (fn_) {
        // Position changes made by the update are the simulation's steps (see drawnPosition).
        ++Node::periodicDepth_;
        Director::get().guard(fn_);
        --Node::periodicDepth_;
    }
    if (stopped() || runId() != run) return;
    waitFrom(t);
}

void PeriodicUpdate::onStop() {
    Director::get().clock().cancel(*this);
}

}  // namespace engine
