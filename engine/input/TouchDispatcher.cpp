/*
 * Finds the nodes that have input handlers and decides which of them hear an event. A beginning
 * touch is offered front to back, and the node that claims it is remembered by touch id, so later
 * phases go to that owner wherever the finger is. Keys go to all running listeners, while a wheel
 * turn stops at the first node that takes it. Nodes are collected before any handler runs and
 * checked again before their call, because a handler may change the tree.
 */
#include "engine/input/TouchDispatcher.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/input/TextInput.h"

#include <algorithm>

namespace engine {

namespace {

enum class Kind { Touch, Key, Scroll };

// Handler nodes of the tree in drawing order (back to front), visible ones only.
void collect(Node* node, std::vector<std::shared_ptr<Node>>& out, Kind kind) {
    // For touch and scroll a hidden node ends the walk here, which drops its whole subtree. Key
    // handlers are collected from hidden nodes too.
    if (!node->isVisible() && kind != Kind::Key) return;
    bool has = kind == Kind::Key     ? static_cast<bool>(node->keyHandler())
               : kind == Kind::Touch ? (node->singleTouchHandler() || node->multiTouchHandler())
                                     : static_cast<bool>(node->scrollHandler());
    // The shared pointer keeps the node alive even if an earlier handler removes it from the tree.
    // Pushing the node before its children gives back-to-front order.
    if (has) out.push_back(node->shared_from_this());
    for (const auto& child : node->getChildren()) collect(child.get(), out, kind);
}

bool contains(const Node& node, Vec2 p) {
    return node.getWorldBox().contains(p);
}

}  // namespace

// Fingers still down lose their owners here, so their later moves and ends reach nobody.
void TouchDispatcher::reset() {
    owner_.clear();
    down_.clear();
    shutOut_.clear();
}

void TouchDispatcher::dispatch(Node* root, TouchPhase phase, const std::vector<Touch>& touches) {
    if (phase == TouchPhase::Began) {
        // A touch away from the focused text box ends its editing before anything sees it.
        for (const auto& t : touches) TextInput::touchBegan(t.location);
        if (root) began(root, touches);
        for (const auto& t : touches) down_.insert(t.id);
    } else {
        continued(phase, touches);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            // Forgotten only after continued has run, since it needs the owner to deliver this
            // last phase. With fingers 1 and 2 down, lifting 1 leaves 2 in down_ and the shut-outs
            // stand; lifting 2 clears them.
            for (const auto& t : touches) {
                down_.erase(t.id);
                owner_.erase(t.id);
            }
            // Every finger up: the gesture is over and shut-out layers may take the next one.
            if (down_.empty()) shutOut_.clear();
        }
    }
}

void TouchDispatcher::began(Node* root, const std::vector<Touch>& touches) {
    std::vector<std::shared_ptr<Node>> handlers;
    collect(root, handlers, Kind::Touch);
    std::reverse(handlers.begin(), handlers.end());  // front-most first

    // The touches nobody has claimed yet; nodes further back are offered only these.
    std::vector<Touch> remaining = touches;
    for (const auto& node : handlers) {
        if (remaining.empty()) break;
        if (!node->isRunning() || !node->isVisibleInTree())
            continue;  // removed by an earlier handler
        // A node with both kinds of handler is asked through the single-touch one only; continued
        // makes the same choice.
        if (node->singleTouchHandler()) {
            for (auto it = remaining.begin(); it != remaining.end();) {
                // Starts false, so a guarded call that never assigns it counts as unclaimed.
                bool claimed = false;
                if (contains(*node, it->location)) {
                    // A copy, so the function outlives the call even if it clears or replaces the
                    // node's handlers.
                    auto handler = node->singleTouchHandler();
                    Touch touch = *it;
                    Director::get().guard([&] { claimed = handler(TouchPhase::Began, touch); });
                }
                if (claimed) {
                    owner_[it->id] = node;
                    it = remaining.erase(it);
                } else {
                    ++it;
                }
            }
        } else if (node->multiTouchHandler()) {
            // A multi-touch node that refused a touch is not asked again until all fingers are up.
            bool out = std::any_of(shutOut_.begin(), shutOut_.end(),
                                   [&](const std::weak_ptr<Node>& w) { return w.lock() == node; });
            if (out) continue;
            std::vector<Touch> inside;
            for (const auto& t : remaining) {
                if (contains(*node, t.location)) inside.push_back(t);
            }
            // Having no point inside is not a refusal, so the node is not shut out.
            if (inside.empty()) continue;
            bool claimed = false;
            auto handler = node->multiTouchHandler();
            Director::get().guard([&] { claimed = handler(TouchPhase::Began, inside); });
            if (claimed) {
                // The claim covers just the points that were inside. If touches 1, 2 and 3 begin
                // together and 1 and 3 are inside, the node owns those two and 2 goes on to the
                // nodes behind.
                for (const auto& t : inside) {
                    owner_[t.id] = node;
                    std::erase_if(remaining, [&](const Touch& r) { return r.id == t.id; });
                }
            } else {
                // Kept as a weak pointer, so the list does not keep a removed node alive.
                shutOut_.push_back(node);
            }
        }
    }
}

void TouchDispatcher::continued(TouchPhase phase, const std::vector<Touch>& touches) {
    // Group the points by the node that owns them, keeping the event's order.
    std::vector<std::pair<std::shared_ptr<Node>, std::vector<Touch>>> groups;
    for (const auto& t : touches) {
        auto it = owner_.find(t.id);
        // A touch that nobody claimed has no owner, and its later phases are dropped.
        if (it == owner_.end()) continue;
        auto node = it->second.lock();
        if (!node || !node->isRunning()) continue;
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& p) { return p.first == node; });
        // Touches 1, 2, 3 owned by A, B, A become A with {1, 3} and B with {2}, so a multi-touch
        // handler gets its points in one call.
        if (g == groups.end()) {
            groups.push_back({node, {t}});
        } else {
            g->second.push_back(t);
        }
    }
    for (auto& group : groups) {
        // Plain references, not a structured binding: the handlers' lambdas capture them.
        const std::shared_ptr<Node>& node = group.first;
        const std::vector<Touch>& points = group.second;
        // Checked again because the handler of an earlier group may have taken this node out of
        // the scene.
        if (!node->isRunning()) continue;
        if (node->singleTouchHandler()) {
            auto handler = node->singleTouchHandler();
            for (const auto& p : points) {
                Director::get().guard([&] { handler(phase, p); });
            }
        } else if (node->multiTouchHandler()) {
            auto handler = node->multiTouchHandler();
            // A structured binding is named through a reference of its own: clang before 16
            // cannot capture one.
            Director::get().guard([&, &all = points] { handler(phase, all); });
        }
    }
}

void TouchDispatcher::dispatchKey(Node* root, Key key, KeyPhase phase) {
    if (!root) return;
    std::vector<std::shared_ptr<Node>> listeners;
    collect(root, listeners, Kind::Key);
    // There is no claiming for keys: one listener cannot keep the key from the rest, and those
    // drawn further back hear it first.
    for (const auto& node : listeners) {
        if (!node->isRunning()) continue;
        auto handler = node->keyHandler();
        Director::get().guard([&] { handler(key, phase); });
    }
}

void TouchDispatcher::dispatchScroll(Node* root, Vec2 worldPoint, double notches) {
    if (!root) return;
    std::vector<std::shared_ptr<Node>> handlers;
    collect(root, handlers, Kind::Scroll);
    // Walked in reverse because collect lists back to front and the front-most node must be asked
    // first.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        const auto& node = *it;
        if (!node->isRunning() || !node->isVisibleInTree() || !contains(*node, worldPoint))
            continue;
        bool taken = false;
        auto handler = node->scrollHandler();
        Director::get().guard([&] { taken = handler(worldPoint, notches); });
        // A handler that returns false lets the turn pass to the next node under the point.
        if (taken) return;
    }
}

}  // namespace engine
