/*
 * Drags a single container node along one axis by adding each touch movement to its position. The
 * movement is measured from the previous touch point, so a touch must begin here before its moves
 * make sense.
 */
#include "engine/ui/ScrollView.h"

#include <utility>

namespace engine {

ScrollView::ScrollView(Size viewSize, Direction direction) : direction_(direction) {
    setAnchorPoint({0, 0});
    setContentSize(viewSize);
    setTouchEnabled(true);
}

void ScrollView::setContainer(std::shared_ptr<Node> content) {
    // The old container is detached first; passing null leaves the view empty, and touches are
    // then declined.
    if (container_) removeChild(*container_);
    container_ = std::move(content);
    if (container_) addChild(container_);
}

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (enabled) {
        setTouchHandler(
            [this](TouchPhase phase, const Touch& touch) { return handleTouch(phase, touch); });
    } else {
        clearTouchHandlers();
    }
}

bool ScrollView::isInView(Vec2 worldPoint) const {
    return isVisibleInTree() && getWorldBox().contains(worldPoint);
}

bool ScrollView::handleTouch(TouchPhase phase, const Touch& touch) {
    if (phase == TouchPhase::Began) {
        lastTouch_ = touch.location;
        return container_ != nullptr;
    }
    if (phase != TouchPhase::Moved || !container_) return false;
    Vec2 d = touch.location - lastTouch_;
    // Updated on each move, so only the new step is added. From (100, 200) to (110, 230), a
    // horizontal view moves its container by 10, a vertical one by 30.
    lastTouch_ = touch.location;
    Vec2 p = container_->getPosition();
    if (direction_ == Direction::Horizontal) {
        container_->setPositionX(p.x + d.x);
    } else {
        container_->setPositionY(p.y + d.y);
    }
    return true;
}

}  // namespace engine
