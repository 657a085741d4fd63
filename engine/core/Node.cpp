/*
 * Keeps the scene tree and each node's place, actions and drawing order. Parents own children
 * through shared pointers, while a child's parent_ is a plain back pointer that has to be cleared
 * whenever the link ends. Adding to a running node or removing a child goes through ActionRunner,
 * so actions follow the tree. Transforms are computed on demand from position, rotation, scale and
 * anchor; drawing may use a position between two simulation steps, but the stored one stays
 * untouched.
 */
#include "engine/core/Node.h"

#include "engine/action/Action.h"
#include "engine/action/ActionRunner.h"
#include "engine/action/Actions.h"
#include "engine/action/PeriodicUpdate.h"
#include "engine/core/Director.h"
#include "engine/core/Misuse.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
uint64_t nextArrival = 0;
uint64_t nextActionOrder = 0;
}  // namespace

Node::Node() = default;

Node::~Node() {
    for (auto& entry : actions_) entry.action->stop();
    // Someone else may still hold a child, so its back pointer must not outlast this node.
    for (auto& child : children_) child->parent_ = nullptr;
}

void Node::addChild(const std::shared_ptr<Node>& child, int z) {
    if (!child) {
        reportMisuse("addChild: the child is null", "create the node before adding it");
        return;
    }
    if (child.get() == this) {
        reportMisuse("addChild: a node was added as its own child",
                     "add it to another node (its parent or the scene)");
        return;
    }
    // A move to another parent detaches directly, without the exitTree call that removeChild makes
    // to end the subtree's actions.
    if (child->parent_) child->detachFromParent();
    child->parent_ = this;
    child->z_ = z;
    child->orderOfArrival_ = nextArrival++;
    children_.push_back(child);
    childrenDirty_ = true;
    if (running_) ActionRunner::enterTree(*child);
}

void Node::detachFromParent() {
    Node* p = parent_;
    if (!p) return;
    auto it = std::find_if(p->children_.begin(), p->children_.end(),
                           [this](const std::shared_ptr<Node>& c) { return c.get() == this; });
    if (it == p->children_.end()) return;
    // The parent's list may hold the last reference; without this copy the erase could destroy the
    // node while its own method runs.
    std::shared_ptr<Node> self = *it;
    p->children_.erase(it);
    parent_ = nullptr;
    // Freed after the current callback: code that removes its own node may go on using it.
    Director::get().retainUntilCallbackEnds(self);
}

void Node::removeChild(Node& child) {
    if (child.parent_ != this) return;
    child.detachFromParent();
    // Removal ends every action of the node and its subtree, running or waiting.
    ActionRunner::exitTree(child);
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(*this);
}

void Node::removeAllChildren() {
    // removeChild erases from children_, so the loop walks a copy.
    auto copy = children_;
    for (auto& c : copy) removeChild(*c);
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // Lower z comes first, and equal z keeps the order of adding: z values 0, -1, 0 become -1,
    // then the two zeros, the later one drawn on top.
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

const std::vector<std::shared_ptr<Node>>& Node::getChildren() const {
    sortChildren();
    return children_;
}

namespace {
// A step longer than this (design px) is a placement (a tile moved round), not motion.
constexpr double kMaxStep = 100;
// Steps further apart than this are not one motion.
constexpr Micros kMaxSpan = 250000;
bool isMotion(Vec2 d) {
    return std::abs(d.x) <= kMaxStep && std::abs(d.y) <= kMaxStep;
}
}  // namespace

void Node::setPosition(double x, double y) {
    if (periodicDepth_ > 0) {
        const Micros now = Director::get().now();
        // Only the first move at a given clock time records a step; further moves in that step
        // change position_ alone, so from stays where the previous step ended.
        if (stepped_.at != now) {
            if (stepped_.at >= 0) {
                Vec2 d = position_ - stepped_.from;
                // position_ still holds the previous step's result here, so d is that whole step.
                // A jump is left out, and lastStep keeps the last real motion.
                if (isMotion(d)) stepped_.lastStep = d;
                stepped_.span = now - stepped_.at;
            } else {
                stepped_.span = 0;
            }
            stepped_.from = position_;
            stepped_.at = now;
        }
    } else {
        // Placed outside the simulation's steps: drawn where it is.
        stepped_ = Stepped{};
    }
    position_ = {x, y};
}

Vec2 Node::drawnPosition(Micros t) const {
    const Stepped& s = stepped_;
    // Without a usable step, or once a full span has passed since it, the node is drawn where it
    // is.
    if (s.at < 0 || s.span <= 0 || s.span > kMaxSpan || t >= s.at + s.span) return position_;
    Vec2 d = position_ - s.from;
    // After a jump the node glides into its new place at its last real pace instead of sweeping
    // across the screen.
    if (!isMotion(d)) d = s.lastStep;
    // The drawing runs up to one span behind. For a step from x = 10 to 14 at 100000 with a span
    // of 20000, t = 105000 gives behind = 0.75 and x = 11.
    double behind =
        1 - static_cast<double>(std::max<Micros>(t - s.at, 0)) / static_cast<double>(s.span);
    return position_ - d * behind;
}

AffineTransform Node::nodeToParentTransform() const {
    return transformAt(position_);
}

AffineTransform Node::transformAt(Vec2 position) const {
    // translate(position) · rotate(clockwise) · scale · translate(−anchor in points)
    double rad = rotation_ * std::numbers::pi / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    double ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    AffineTransform t;
    // Clockwise with y up: x' = x cos + y sin, y' = −x sin + y cos.
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    // The offset puts the anchor point exactly on position: a 100 by 50 node, unrotated and
    // unscaled, with anchor (0.5, 0.5) at (200, 100) gets tx = 150 and ty = 75.
    t.tx = position.x - (t.a * ax + t.c * ay);
    t.ty = position.y - (t.b * ax + t.d * ay);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor multiplies from the left, because its transform applies after those below it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToWorldSpace(Vec2 p) const {
    return nodeToWorldTransform().apply(p);
}
Vec2 Node::convertToNodeSpace(Vec2 p) const {
    // If a scale of 0 makes the transform impossible to invert, inverted() gives the identity and
    // p comes back unchanged.
    return nodeToWorldTransform().inverted().apply(p);
}

namespace {
// The box is axis-aligned around all four corners, so a 100 by 50 node turned by 90 degrees gives
// one 50 wide and 100 high.
Rect boundsOf(const AffineTransform& t, Size s) {
    Vec2 pts[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({s.width, s.height}),
                   t.apply({0, s.height})};
    double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}
}  // namespace

Rect Node::getBoundingBox() const {
    return boundsOf(nodeToParentTransform(), contentSize_);
}
Rect Node::getWorldBox() const {
    return boundsOf(nodeToWorldTransform(), contentSize_);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

void Node::runAction(const std::shared_ptr<Action>& action) {
    if (!action) {
        reportMisuse("runAction: the action is null", "create the action before running it");
        return;
    }
    actions_.push_back({action, nextActionOrder++, false});
    if (running_) {
        // Marked before start, which might change actions_ and leave back() on another entry. On a
        // node that is not running the entry waits with started false.
        actions_.back().started = true;
        action->start(this, Director::get().now(), nullptr);
    }
}

void Node::stopAllActions() {
    // Stop every action first, then drop them: a stopped action may be the one running now.
    auto stopping = std::move(actions_);
    actions_.clear();
    for (auto& entry : stopping) entry.action->stop();
}

void Node::stopAction(const std::shared_ptr<Action>& action) {
    auto it = std::find_if(actions_.begin(), actions_.end(),
                           [&](const ActionEntry& e) { return e.action == action; });
    if (it == actions_.end()) return;
    // The copy keeps the action alive past the erase, so stop runs on an action already off the
    // list.
    auto keep = it->action;
    actions_.erase(it);
    keep->stop();
}

size_t Node::getNumberOfRunningActions() const {
    // Actions still waiting for the node to run are counted as well.
    return actions_.size();
}

std::shared_ptr<Action> Node::schedule(std::function<void()> fn, double interval) {
    auto update = std::make_shared<PeriodicUpdate>(std::move(fn), interval);
    runAction(update);
    // The caller can end the periodic update by passing this to stopAction.
    return update;
}

void Node::clearTouchHandlers() {
    singleTouch_ = nullptr;
    multiTouch_ = nullptr;
    scroll_ = nullptr;
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) const {
    if (!visible_) return;
    AffineTransform toWorld =
        parentToWorld *
        (drawInterpolated_ ? transformAt(drawnPosition(drawTime_)) : nodeToParentTransform());
    // The loops below rely on this order: they split the list at the first child with z of 0 or
    // more.
    sortChildren();
    // Children below level 0 draw under the node's own content.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i)
        children_[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, toWorld);
}

void Node::onEnter() {}
void Node::onExit() {}

void Node::onVisibleSizeChanged(Size from, Size to) {
    // A child may remove itself or others while it re-lays itself.
    auto children = getChildren();
    for (const auto& child : children) {
        // The parent check passes over children that an earlier one's handler has taken away.
        if (child->getParent() == this) child->onVisibleSizeChanged(from, to);
    }
}

}  // namespace engine
