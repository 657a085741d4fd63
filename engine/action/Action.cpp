/*
 * Runs an action's life around the subclass hooks: running_ drops before onStop runs or the parent
 * or node is told, so a nested stop or done does nothing.
 */
#include "engine/action/Action.h"

#include "engine/action/ActionRunner.h"

namespace engine {

void Action::start(Node* target, Micros t, Action* parent) {
    target_ = target;
    parent_ = parent;
    running_ = true;
    ++runId_;
    onStart(t);
}

void Action::stop() {
    if (!running_) return;
    running_ = false;
    onStop();
}

void Action::done(Micros t) {
    if (!running_) return;
    running_ = false;
    if (parent_) {
        parent_->childDone(*this, t);
    } else if (target_) {
        ActionRunner::topLevelDone(*target_, *this);
    }
}

}  // namespace engine
