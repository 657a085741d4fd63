// A vertical list of rows inside a clipped rectangle.
//
//   auto list = std::make_shared<engine::ListView>(engine::Size{640, 650});
//   list->setPosition(0, 100);                // bottom-left corner, in the parent
//   list->setBackgroundImage("bg.png");       // optional, stretched over the rectangle
//   list->pushBackItem(row);                  // rows keep their own size...
//   list->setEventListener([](const engine::ListView::Event& e) { ... });
//
// Rows are laid out from the top in the order they were added, each as tall as its content
// size, and placed across the list by the gravity (centred by default). When the rows are
// taller than the rectangle the list scrolls: a finger (or the mouse) drags it, the mouse
// wheel turns it, and it stays within its ends (no inertia, no bounce). A touch that begins
// in the rectangle belongs to the list; it is a tap when it ends without having dragged the
// list, and then names the row under it.
#pragma once

#include "engine/ui/ClipNode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite;

class ListView : public ClipNode {
public:
    enum class Gravity { Left, Center, Right };

    struct Event {
        enum class Kind {
            Pressed,   // a touch began on the list (`row` under it, or -1)
            Tapped,    // that touch ended without dragging (`row` under it, or -1)
            Released,  // a touch ended after dragging, or was cancelled (`row` is -1)
            Scrolled,  // the rows moved (drag or wheel; `row` is -1)
        };
        Kind kind;
        int row = -1;  // the row's index in the list, from 0
    };
    using EventListener = std::function<void(const Event&)>;

    // Distance a touch moves before it drags the list rather than tapping, design px.
    static constexpr double kDragThreshold = 8;
    // Rows' distance per wheel notch, design px.
    static constexpr double kWheelStep = 48;

    explicit ListView(Size size);

    // A background image stretched over the rectangle; empty removes it.
    void setBackgroundImage(const std::string& imagePath);
    void setGravity(Gravity gravity);
    void setEventListener(EventListener listener) { listener_ = std::move(listener); }

    void pushBackItem(std::shared_ptr<Node> row);
    void removeAllItems();
    size_t itemCount() const { return items_.size(); }
    const std::shared_ptr<Node>& item(size_t index) const { return items_.at(index); }
    // Whether any part of the row is inside the rectangle at the current scroll position.
    bool isItemVisible(size_t index) const;
    // The row under a point in world coordinates, or -1.
    int itemAt(Vec2 worldPoint) const;

    // How far the rows are scrolled down from the top: 0 shows the first row at the top,
    // maxScroll() the last one at the bottom.
    double scrollOffset() const { return offset_; }
    double maxScroll() const;
    void scrollTo(double offset);
    // The rows' total height, design px.
    double innerHeight() const { return innerHeight_; }

    void setContentSize(Size size) override;
    std::string className() const override { return "ListView"; }

private:
    bool handleTouch(TouchPhase phase, const Touch& touch);
    bool handleScroll(Vec2 worldPoint, double notches);
    void layOut();
    // Places one row across the list with its top edge `top` below the inner node's top.
    void placeRow(Node& row, double top) const;
    void emit(Event::Kind kind, int row);

    std::shared_ptr<Node> inner_;  // holds the rows; moved to scroll
    std::shared_ptr<Sprite> background_;
    std::vector<std::shared_ptr<Node>> items_;
    std::vector<double> tops_;  // each row's top edge, down from the inner top
    Gravity gravity_ = Gravity::Center;
    double innerHeight_ = 0;
    double offset_ = 0;
    EventListener listener_;

    int touchId_ = -1;  // the touch the list holds, or -1
    Vec2 touchStart_;
    Vec2 touchLast_;
    bool dragging_ = false;
};

}  // namespace engine
