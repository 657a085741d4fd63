#include "engine/ui/ListView.h"

#include "engine/core/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Moves `node` so that its box's bottom-left corner is at `corner` in its parent.
void placeBox(Node& node, Vec2 corner) {
    // Shifting by the difference between the wanted and the present corner works for any anchor
    // point.
    const Rect box = node.getBoundingBox();
    node.setPosition(node.getPosition() + (corner - Vec2{box.x, box.y}));
}

}  // namespace

ListView::ListView(Size size) : inner_(std::make_shared<Node>()) {
    ClipNode::setContentSize(size);
    addChild(inner_, 1);
    setTouchHandler([this](TouchPhase phase, const Touch& t) { return handleTouch(phase, t); });
    setScrollHandler([this](Vec2 p, double notches) { return handleScroll(p, notches); });
    layOut();
}

void ListView::setContentSize(Size size) {
    ClipNode::setContentSize(size);
    if (background_) {
        const Size s = background_->getContentSize();
        // An empty image size would divide by zero, so the scale is then left alone.
        if (s.width > 0 && s.height > 0) {
            background_->setScaleX(size.width / s.width);
            background_->setScaleY(size.height / s.height);
        }
        background_->setPosition(size.width / 2, size.height / 2);
    }
    if (inner_) layOut();
}

void ListView::setBackgroundImage(const std::string& imagePath) {
    if (background_) background_->removeFromParent();
    background_.reset();
    if (imagePath.empty()) return;
    background_ = Sprite::create(imagePath);
    if (!background_) return;
    addChild(background_, 0);
    // Setting the unchanged size again stretches and centres the new image.
    setContentSize(getContentSize());
}

void ListView::setGravity(Gravity gravity) {
    gravity_ = gravity;
    layOut();
}

void ListView::pushBackItem(std::shared_ptr<Node> row) {
    if (!row) return;
    inner_->addChild(row);
    // Rows hang down from the inner node's top edge, so a new last row moves none of the
    // others: only it is placed, and building a list of n rows stays linear.
    placeRow(*row, innerHeight_);
    tops_.push_back(innerHeight_);
    innerHeight_ += row->getBoundingBox().height;
    items_.push_back(std::move(row));
    scrollTo(offset_);
}

void ListView::removeAllItems() {
    for (auto& row : items_) row->removeFromParent();
    items_.clear();
    // Without this the old offset would still be clamped to 0 by layOut, as an empty list has no
    // scroll range.
    offset_ = 0;
    layOut();
}

double ListView::maxScroll() const {
    // Rows of 900 in a list 650 high give 250; rows that fit give 0, which pins the list to its
    // top.
    return std::max(0.0, innerHeight_ - getContentSize().height);
}

void ListView::scrollTo(double offset) {
    offset_ = std::clamp(offset, 0.0, maxScroll());
    // The inner node's origin is the list's top edge, moved up by the offset.
    inner_->setPosition(0, getContentSize().height + offset_);
}

void ListView::layOut() {
    tops_.clear();
    double top = 0;
    for (const auto& row : items_) {
        tops_.push_back(top);
        placeRow(*row, top);
        top += row->getBoundingBox().height;
    }
    innerHeight_ = top;
    scrollTo(offset_);
}

void ListView::placeRow(Node& row, double top) const {
    const double width = getContentSize().width;
    const Rect box = row.getBoundingBox();
    const double x = gravity_ == Gravity::Left    ? 0
                     : gravity_ == Gravity::Right ? width - box.width
                                                  : (width - box.width) / 2;
    placeBox(row, {x, -(top + box.height)});
}

bool ListView::isItemVisible(size_t index) const {
    if (index >= items_.size()) return false;
    const Rect box = items_[index]->getBoundingBox();
    // In the list's coordinates the row's bottom is the inner node's y plus the box's y.
    const double bottom = inner_->getPositionY() + box.y;
    // A row that merely touches the top or bottom edge does not count as visible.
    return bottom + box.height > 0 && bottom < getContentSize().height;
}

int ListView::itemAt(Vec2 worldPoint) const {
    // Rows scrolled out of the rectangle still have boxes, so the point is checked against the
    // rectangle first.
    if (!clipRect().contains(worldPoint)) return -1;
    const Vec2 p = inner_->convertToNodeSpace(worldPoint);
    for (size_t i = 0; i < items_.size(); ++i) {
        const Rect box = items_[i]->getBoundingBox();
        // The y range is half-open: a point on the edge shared by two rows belongs to the upper
        // one.
        if (p.y >= box.minY() && p.y < box.maxY() && p.x >= box.minX() && p.x <= box.maxX())
            return static_cast<int>(i);
    }
    return -1;
}

void ListView::emit(Event::Kind kind, int row) {
    if (listener_) listener_(Event{kind, row});
}

bool ListView::handleTouch(TouchPhase phase, const Touch& t) {
    switch (phase) {
        case TouchPhase::Began:
            if (touchId_ >= 0) return false;  // one finger drives the list
            touchId_ = t.id;
            touchStart_ = touchLast_ = t.location;
            dragging_ = false;
            emit(Event::Kind::Pressed, itemAt(t.location));
            return true;
        case TouchPhase::Moved: {
            if (t.id != touchId_) return false;
            if (!dragging_) {
                const Vec2 d = t.location - touchStart_;
                // touchLast_ stays at the start until the threshold is passed, so the first drag
                // step includes the distance held back. Sideways movement counts too, and once
                // dragging has begun the touch can no longer become a tap.
                if (std::hypot(d.x, d.y) < kDragThreshold) return true;
                dragging_ = true;
            }
            // The drag is measured in the list's own units, so a scaled host drags 1:1.
            const double dy = convertToNodeSpace(t.location).y - convertToNodeSpace(touchLast_).y;
            touchLast_ = t.location;
            const double before = offset_;
            scrollTo(offset_ + dy);
            // Pulling against an end leaves the clamped offset unchanged and sends no event.
            if (offset_ != before) emit(Event::Kind::Scrolled, -1);
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (t.id != touchId_) return false;
            touchId_ = -1;
            if (phase == TouchPhase::Ended && !dragging_) {
                // The row is looked up again at the lift point, so it can differ from the one
                // reported as pressed.
                emit(Event::Kind::Tapped, itemAt(t.location));
            } else {
                emit(Event::Kind::Released, -1);
            }
            dragging_ = false;
            return true;
        }
    }
    return false;
}

// One positive notch takes an offset of 100 to 52; two more stop it at 0. The wheel is consumed
// even when nothing moves.
bool ListView::handleScroll(Vec2, double notches) {
    const double before = offset_;
    // A turn away from the user brings the earlier rows back: the offset shrinks.
    scrollTo(offset_ - notches * kWheelStep);
    if (offset_ != before) emit(Event::Kind::Scrolled, -1);
    return true;
}

}  // namespace engine
