// A clipped scroll view: a rectangle of the screen that shows part of a larger content node.
// The content is drawn only inside the view's rectangle; touches outside it never reach the
// content (isInView). The view can drag its content itself along its direction, or leave the
// touches to the content (setTouchEnabled(false)), as a carousel that snaps does.
#pragma once

#include "engine/ui/ClipNode.h"

#include <memory>

namespace engine {

class ScrollView : public ClipNode {
public:
    enum class Direction { Horizontal, Vertical };

    // A view of `viewSize` design px, its bottom-left corner at its position.
    ScrollView(Size viewSize, Direction direction);

    // The node that scrolls; it replaces the earlier content.
    void setContainer(std::shared_ptr<Node> content);
    Node* getContainer() const { return container_.get(); }
    Direction direction() const { return direction_; }

    // Whether the view drags its content itself (on by default).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }

    // Whether a point in world coordinates lies inside the view's visible rectangle.
    bool isInView(Vec2 worldPoint) const;

    std::string className() const override { return "ScrollView"; }

private:
    bool handleTouch(TouchPhase phase, const Touch& touch);

    Direction direction_;
    std::shared_ptr<Node> container_;
    bool touchEnabled_ = true;
    Vec2 lastTouch_;
};

}  // namespace engine
