// Starts and stops the actions of nodes: the bridge between Node and Action.
#pragma once

#include "engine/core/Time.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionRunner {
public:
    // Starts every waiting action of the subtree, in the order they were asked for.
    static void enterTree(Node& root);
    // Stops every action of the subtree and marks it as not running.
    static void exitTree(Node& root);
    // A node's top-level action has ended.
    static void topLevelDone(Node& node, Action& action);

    struct Waiting {
        uint64_t order;
        std::shared_ptr<Node> node;
        std::shared_ptr<Action> action;
    };

private:
    static void markRunning(Node& node, std::vector<Waiting>& waiting,
                            std::vector<std::shared_ptr<Node>>& entered);
    static void markStopped(Node& node);
};

}  // namespace engine
