// The snapping carousel `PaiScene_rank`: equal-sized items side by side on a strip inside a
// clipped view. The player drags the strip; on release it glides so that the item nearest
// the view's centre rests exactly in the centre. `next` and `pre` step through the items.
//
// With n items of width w and height h, gap p, view width W and height H:
//   strip: n·w + p·(n − 1) + W − w wide, h high, at (0, (H − h) / 2) in the view at first;
//   item i (from 0): left edge at i·(w + p) + (W − w) / 2 on the strip;
//   view centre on the strip: c = −(strip x) + W / 2;
//   item i owns the view centres from its left edge − p / 2 to that + w + p (both ends; a
//   border belongs to the earlier item); the first slot reaches left to −p / 2.
// Items are numbered from 1 in the operations.
//
// Trace: `carousel` events, op "drag" (each accepted move), "snap" (with `to`, the strip's
// target x) and "rest" (a snap ended), each with the strip's `x` and the current `index`.
#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/ScrollView.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvendel::LevelSelect {

class PaiScene_rank : public engine::Layer {
public:
    // Builds the carousel, its view at (x, y) of width × height in this layer. Without items
    // it writes "PaiScene_rank item==nil" and gives nothing.
    static std::shared_ptr<PaiScene_rank> create(std::optional<engine::Color4B> bgColor,
                                                 std::vector<engine::NodePtr> items, double padding,
                                                 double x, double y, double width, double height);

    // Snaps to item `itemIndex` (1..n) over 0.5 s; an index outside 1..n writes one console
    // line and changes nothing.
    void setItemByIndex(int itemIndex);
    // The same move, done at once.
    void setItemByIndexWithOutAni(int itemIndex);
    // Snaps to the item after the current one, unless the current one is the last.
    void next();
    // Snaps to the item before the current one, unless the current one is the first.
    void pre();
    // The current item, found anew from the strip's present position (also mid-snap).
    int nowItemIndex() const;
    engine::Node* nowItem() const;

    // How long a snap glides, seconds.
    static constexpr double kSnapSeconds = 0.5;

    // --- the carousel's parts, for the screens that hold one ---
    const std::optional<engine::Color4B> bgColor;
    const std::vector<engine::NodePtr> items;
    const double width;             // the view's width, px
    const double itemWidth;         // the first item's width, px (every item is taken as its size)
    const double padding;           // gap between neighbouring items, px
    const double bottomLayerWidth;  // the strip's width, px
    engine::ScrollView* scrollView() const { return scrollView_.get(); }
    engine::Node* scrollLayer() const { return scrollLayer_.get(); }
    engine::Vec2 touchStart;  // the drag's reference point: the touch's last accepted position

    std::string className() const override { return "PaiScene_rank"; }

    // Public for make_shared; use create().
    PaiScene_rank(std::optional<engine::Color4B> bgColor, std::vector<engine::NodePtr> items,
                  double padding, double x, double y, double width, double height);

private:
    struct Current {
        int index;  // 1..n
        engine::Node* item;
    };
    // The current-item search over the slots.
    Current setItem() const;
    // Stops the strip and moves it so that `item`'s centre comes to the view's centre.
    void setPositionByItem(const engine::Node& item, double seconds);
    // Snaps to item `itemIndex` (1..n) over `seconds`; refuses an index outside 1..n.
    void snapToIndex(int itemIndex, double seconds);
    double viewCentre() const;
    bool handleTouch(engine::TouchPhase phase, const engine::Touch& touch);
    void trace(const char* op) const;

    std::shared_ptr<engine::ScrollView> scrollView_;
    std::shared_ptr<engine::Node> scrollLayer_;
};

}  // namespace orvendel::LevelSelect
