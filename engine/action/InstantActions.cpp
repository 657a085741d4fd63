#include "engine/action/InstantActions.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace engine {

void CallFunc::onStart(Micros t) {
    // The call may stop this action, remove its node or replace the scene.
    auto self = shared_from_this();
    if (fn_) Director::get().guard(fn_);
    if (stopped()) return;
    done(t);
}

void Hide::onStart(Micros t) {
    if (target_) target_->setVisible(false);
    done(t);
}

void Show::onStart(Micros t) {
    if (target_) target_->setVisible(true);
    done(t);
}

void RemoveSelf::onStart(Micros t) {
    auto self = shared_from_this();
    // Removing the node stops its actions, this one included: nothing after it runs.
    if (target_) target_->removeFromParent();
    if (!stopped()) done(t);
}

}  // namespace engine
