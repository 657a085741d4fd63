// Timed actions on a node. Actions consume time exactly: an action that ends at instant t
// hands t to what follows it (the next step of a sequence starts at that very instant).
//
// Actions that wait schedule events on the director's clock; continuous ones (moves,
// scales, fades) are brought to each event's instant. Every callback runs under the
// director's guard. An action stopped from inside one of its own callbacks does nothing more.
#pragma once

#include "engine/core/Time.h"

#include <memory>

namespace engine {

class Node;

class Action : public std::enable_shared_from_this<Action> {
public:
    virtual ~Action() = default;

    // How long one run takes; kForever for endless actions.
    static constexpr Micros kForever = -1;
    virtual Micros duration() const = 0;

    // Starts on `target` at instant t. `parent` is told when the action ends (null for a
    // node's top-level action, which tells the node instead).
    void start(Node* target, Micros t, Action* parent);
    // Stops at once: no event of it (or of its children) runs again.
    void stop();
    bool isRunning() const { return running_; }
    Node* getTarget() const { return target_; }

protected:
    virtual void onStart(Micros t) = 0;
    virtual void onStop() {}
    // Called by a child when it ends at instant t.
    virtual void childDone(Action& child, Micros t) {}
    // Ends this action at instant t and tells its parent or node.
    void done(Micros t);
    // Whether the action was stopped while one of its callbacks ran.
    bool stopped() const { return !running_; }
    // Counts the starts: a callback that stops and restarts the action changes it.
    uint64_t runId() const { return runId_; }

    Node* target_ = nullptr;

private:
    Action* parent_ = nullptr;
    bool running_ = false;
    uint64_t runId_ = 0;
    friend class ActionRunner;
};

using ActionPtr = std::shared_ptr<Action>;

}  // namespace engine
