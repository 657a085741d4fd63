// The scene tree's node: position, anchor, scale, rotation (degrees, clockwise positive),
// opacity (0..255, not inherited), visibility, content size, drawing level and children.
// Children draw by level, then by order of adding; a node draws over its parent's content.
//
// A node's actions run only while it is in the running scene: actions run before that wait
// and start when the node enters it. Removing a node from its parent stops every action of
// it and of its subtree; the node itself is freed only after the current callback returns,
// so a callback may remove its own node.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Time.h"
#include "engine/input/Touch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class ActionRunner;

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    template <class T = Node, class... Args>
    static std::shared_ptr<T> create(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // --- tree ---
    void addChild(const std::shared_ptr<Node>& child, int z = 0);
    void removeChild(Node& child);
    void removeFromParent();
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    // Children in drawing order (level, then order of adding).
    const std::vector<std::shared_ptr<Node>>& getChildren() const;
    int getLocalZOrder() const { return z_; }
    // The node's class name, for the trace and for messages.
    virtual std::string className() const { return "Node"; }

    // --- geometry ---
    void setPosition(double x, double y);
    void setPosition(Vec2 p) { setPosition(p.x, p.y); }
    Vec2 getPosition() const { return position_; }
    double getPositionX() const { return position_.x; }
    double getPositionY() const { return position_.y; }
    void setPositionX(double x) { setPosition(x, position_.y); }
    void setPositionY(double y) { setPosition(position_.x, y); }
    void setAnchorPoint(Vec2 anchor) { anchor_ = anchor; }
    Vec2 getAnchorPoint() const { return anchor_; }
    void setScale(double s) { scaleX_ = scaleY_ = s; }
    void setScaleX(double s) { scaleX_ = s; }
    void setScaleY(double s) { scaleY_ = s; }
    double getScale() const { return scaleX_; }
    double getScaleX() const { return scaleX_; }
    double getScaleY() const { return scaleY_; }
    void setRotation(double degreesClockwise) { rotation_ = degreesClockwise; }
    double getRotation() const { return rotation_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setContentSize(Size size) { contentSize_ = size; }
    Size getContentSize() const { return contentSize_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& getTag() const { return tag_; }

    // Where the node is drawn at instant `t` when drawing interpolates: a node moved by its
    // periodic updates is drawn between its positions at its last two steps (one step
    // behind, so that motion stays even whatever the display's rate); a jump longer than a
    // step is a placement and takes the step before it. Anything else is drawn where it is.
    Vec2 drawnPosition(Micros t) const;
    // Whether the last change of position was a step of a periodic update, how long after
    // the step before it, and by how much.
    bool isStepping() const { return stepped_.at >= 0; }
    Micros stepSpan() const { return stepped_.span; }
    Micros lastStepAt() const { return stepped_.at; }
    Vec2 stepMotion() const { return position_ - stepped_.from; }
    Vec2 previousStepMotion() const { return stepped_.lastStep; }
    // Whether periodic updates are running now (their position changes are steps).
    static bool inPeriodicUpdate() { return periodicDepth_ > 0; }

    // Node space → parent space.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    // The content rectangle in parent coordinates (axis-aligned bounds of the transformed box).
    Rect getBoundingBox() const;
    // The content rectangle in world coordinates.
    Rect getWorldBox() const;
    // Visible, and every ancestor visible too.
    bool isVisibleInTree() const;

    // --- actions ---
    void runAction(const std::shared_ptr<Action>& action);
    void stopAllActions();
    void stopAction(const std::shared_ptr<Action>& action);
    size_t getNumberOfRunningActions() const;
    // A periodic update: repeat for ever (wait `interval` seconds, call fn). Returns the action.
    std::shared_ptr<Action> schedule(std::function<void()> fn, double interval);
    // Whether the node is in the running scene.
    bool isRunning() const { return running_; }

    // --- touches and keys ---
    // Single-touch handler: gets touch-began when the point is in the node's box; returning
    // true from Began claims the touch, and the rest of it comes here wherever it goes.
    void setTouchHandler(SingleTouchHandler handler) { singleTouch_ = std::move(handler); }
    // Multi-touch handler: every point that changed together in one event.
    void setMultiTouchHandler(MultiTouchHandler handler) { multiTouch_ = std::move(handler); }
    // Mouse wheel over the node's box; the front-most handler that returns true takes it.
    void setScrollHandler(ScrollHandler handler) { scroll_ = std::move(handler); }
    const ScrollHandler& scrollHandler() const { return scroll_; }
    void clearTouchHandlers();
    const SingleTouchHandler& singleTouchHandler() const { return singleTouch_; }
    const MultiTouchHandler& multiTouchHandler() const { return multiTouch_; }
    void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
    const KeyHandler& keyHandler() const { return keyHandler_; }

    // --- drawing ---
    // Draws this node's own content (children are drawn by the tree walk).
    virtual void draw(Renderer& renderer, const AffineTransform& toWorld) const {}
    // Draws the node and its subtree.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld) const;

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onExit();
    // The visible area changed from `from` to `to` (a resized window, a turned phone): the
    // node re-lays what it anchors to the visible area. By default it passes the news on to
    // its children.
    virtual void onVisibleSizeChanged(Size from, Size to);

protected:
    void sortChildren() const;

private:
    friend class ActionRunner;
    void detachFromParent();

    Node* parent_ = nullptr;
    mutable std::vector<std::shared_ptr<Node>> children_;
    mutable bool childrenDirty_ = false;
    uint64_t orderOfArrival_ = 0;
    int z_ = 0;

    Vec2 position_;
    struct Stepped {
        Vec2 from;       // the position at the step before the last one
        Vec2 lastStep;   // the last step that was a motion, not a placement
        Micros at = -1;  // the instant of the last step; -1: not stepping
        Micros span = 0;
    };
    Stepped stepped_;
    static inline int periodicDepth_ = 0;
    friend class PeriodicUpdate;
    static inline bool drawInterpolated_ = false;
    static inline Micros drawTime_ = 0;
    friend class Director;
    AffineTransform transformAt(Vec2 position) const;
    Vec2 anchor_{0, 0};
    double scaleX_ = 1, scaleY_ = 1;
    double rotation_ = 0;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    Size contentSize_;
    std::string tag_;
    bool running_ = false;

    struct ActionEntry {
        std::shared_ptr<Action> action;
        uint64_t order = 0;    // when it was asked for: waiting actions start in this order
        bool started = false;  // false while the node waits to enter the running scene
    };
    std::vector<ActionEntry> actions_;
    SingleTouchHandler singleTouch_;
    MultiTouchHandler multiTouch_;
    ScrollHandler scroll_;
    KeyHandler keyHandler_;
};

using NodePtr = std::shared_ptr<Node>;

}  // namespace engine
