#include "engine/action/ActionRunner.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace engine {

void ActionRunner::markRunning(Node& node, std::vector<Waiting>& waiting,
                               std::vector<std::shared_ptr<Node>>& entered) {
    node.running_ = true;
    entered.push_back(node.shared_from_this());
    for (auto& entry : node.actions_) {
        if (!entry.started) {
            entry.started = true;
            waiting.push_back({entry.order, node.shared_from_this(), entry.action});
        }
    }
    for (const auto& child : node.getChildren()) markRunning(*child, waiting, entered);
}

void ActionRunner::markStopped(Node& node) {
    for (const auto& child : node.getChildren()) markStopped(*child);
    node.stopAllActions();
    if (node.running_) {
        node.running_ = false;
        node.onExit();
    }
}

void ActionRunner::enterTree(Node& root) {
    std::vector<Waiting> waiting;
    std::vector<std::shared_ptr<Node>> entered;
    markRunning(root, waiting, entered);
    for (auto& n : entered) n->onEnter();
    // Actions asked for before the node entered the running scene start now, in the order
    // they were asked for, so that updates registered together fire in that order.
    std::sort(waiting.begin(), waiting.end(),
              [](const Waiting& a, const Waiting& b) { return a.order < b.order; });
    Micros now = Director::get().now();
    for (auto& w : waiting) {
        if (w.node->running_ && w.action && !w.action->isRunning())
            w.action->start(w.node.get(), now, nullptr);
    }
}

void ActionRunner::exitTree(Node& root) {
    markStopped(root);
}

void ActionRunner::topLevelDone(Node& node, Action& action) {
    auto it = std::find_if(node.actions_.begin(), node.actions_.end(),
                           [&](const Node::ActionEntry& e) { return e.action.get() == &action; });
    if (it != node.actions_.end()) {
        // Keep the action alive until the call that ended it has returned.
        Director::get().retainActionUntilCallbackEnds(it->action);
        node.actions_.erase(it);
    }
}

}  // namespace engine
