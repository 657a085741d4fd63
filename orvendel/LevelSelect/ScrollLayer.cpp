/*
 * Lays the items out on one wide strip and moves that strip under a fixed view. No current index
 * is stored: it is worked out from the strip's x whenever needed, so drags, snaps and queries
 * agree even while the strip glides. Touches shift the strip directly, while release, stepping and
 * jumps by index all end in setPositionByItem, which replaces the running action with a new one.
 */
#include "orvendel/LevelSelect/ScrollLayer.h"

#include "engine/action/Actions.h"
#include "engine/core/Console.h"
#include "engine/core/Trace.h"

#include <string>
#include <utility>

namespace orvendel::LevelSelect {

using engine::Node;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

namespace {

double firstWidth(const std::vector<engine::NodePtr>& items) {
    return items.empty() ? 0 : items.front()->getContentSize().width;
}

// The extra viewWidth - w leaves half of it free at each end, so the first and last items can
// reach the view's centre. Ten items of 240 with gap 200 in a view of 600 give 2400 + 1800 + 360 =
// 4560.
double stripWidth(const std::vector<engine::NodePtr>& items, double padding, double viewWidth) {
    double n = static_cast<double>(items.size());
    double w = firstWidth(items);
    return n * w + padding * (n - 1) + viewWidth - w;
}

}  // namespace

std::shared_ptr<PaiScene_rank> PaiScene_rank::create(std::optional<engine::Color4B> bgColor,
                                                     std::vector<engine::NodePtr> items,
                                                     double padding, double x, double y,
                                                     double width, double height) {
    // The constructor reads the first item's size without checking, so this test must come before
    // it.
    if (items.empty() || !items.front()) {
        engine::Console::write("PaiScene_rank item==nil");
        return nullptr;
    }
    return std::make_shared<PaiScene_rank>(bgColor, std::move(items), padding, x, y, width, height);
}

// The initialisers read the member `items`, since the parameter has been moved from by then. This
// relies on `items` being declared before itemWidth and bottomLayerWidth in the class.
PaiScene_rank::PaiScene_rank(std::optional<engine::Color4B> bgColor_,
                             std::vector<engine::NodePtr> items_, double padding_, double x,
                             double y, double width_, double height)
    : bgColor(bgColor_),
      items(std::move(items_)),
      width(width_),
      itemWidth(firstWidth(items)),
      padding(padding_),
      bottomLayerWidth(stripWidth(items, padding_, width_)) {
    double itemHeight = items.front()->getContentSize().height;

    // The view scrolls nothing itself: the strip takes the touches and snaps.
    scrollView_ = std::make_shared<engine::ScrollView>(engine::Size{width, height},
                                                       engine::ScrollView::Direction::Horizontal);
    scrollView_->setPosition(x, y);
    scrollView_->setTouchEnabled(false);
    addChild(scrollView_);

    engine::Size stripSize{bottomLayerWidth, itemHeight};
    if (bgColor) {
        scrollLayer_ = std::make_shared<engine::ColorLayer>(*bgColor, stripSize);
    } else {
        scrollLayer_ = std::make_shared<engine::Layer>();
        scrollLayer_->setContentSize(stripSize);
    }
    scrollLayer_->setAnchorPoint({0, 0});
    scrollLayer_->setPosition(0, (height - itemHeight) / 2);
    scrollLayer_->setTouchHandler(
        [this](TouchPhase phase, const Touch& touch) { return handleTouch(phase, touch); });
    scrollView_->setContainer(scrollLayer_);

    for (size_t i = 0; i < items.size(); ++i) {
        const engine::NodePtr& item = items[i];
        item->setAnchorPoint({0, 0});
        // With width 240, gap 200 and view 600, left edges fall at 180, 620, 1060 and so on.
        item->setPosition(static_cast<double>(i) * (itemWidth + padding) + (width - itemWidth) / 2,
                          0);
        scrollLayer_->addChild(item);
    }
}

// Moving the strip left makes its x negative and the centre larger: in a view of 600, x = 0 gives
// 300 and x = -440 gives 740.
double PaiScene_rank::viewCentre() const {
    return -scrollLayer_->getPositionX() + width / 2;
}

PaiScene_rank::Current PaiScene_rank::setItem() const {
    double c = viewCentre();
    double margin = (width - itemWidth) / 2;
    // With width 240, gap 200 and view 600, the first slot is -100 to 520 and the second 520 to
    // 960. A centre of exactly 520 matches the first, because the search stops at the earliest
    // hit. `to` is computed before `from` is lowered, so the first slot widens only to the left.
    for (size_t i = 0; i < items.size(); ++i) {
        double from = static_cast<double>(i) * (itemWidth + padding) + margin - padding / 2;
        double to = from + itemWidth + padding;
        if (i == 0) from -= margin;
        if (c >= from && c <= to) return {static_cast<int>(i) + 1, items[i].get()};
    }
    // Beyond every slot: pulled right past the first item, or left past the last.
    if (scrollLayer_->getPositionX() > 0) return {1, items.front().get()};
    return {static_cast<int>(items.size()), items.back().get()};
}

// The move is relative. In a view of 600 with the strip at x = -300 the centre is 600; an item
// centred at 740 gives dx = -140, so the strip ends at -440.
void PaiScene_rank::setPositionByItem(const Node& item, double seconds) {
    double centre = item.getPositionX() + itemWidth / 2;
    double dx = viewCentre() - centre;
    // An older snap must stop first, or both relative moves would add up and miss the item. Its
    // "rest" callback is dropped with it.
    scrollLayer_->stopAllActions();
    engine::Trace::Fields f;
    f["op"] = "snap";
    f["x"] = scrollLayer_->getPositionX();
    f["to"] = scrollLayer_->getPositionX() + dx;
    // This is the item current as the snap starts, which after next() or pre() is still the one
    // being left.
    f["index"] = setItem().index;
    engine::Trace::event("carousel", f);
    using namespace engine::actions;
    scrollLayer_->runAction(
        sequence({moveBy(seconds, {dx, 0}), callFunc([this] { trace("rest"); })}));
}

void PaiScene_rank::trace(const char* op) const {
    engine::Trace::Fields f;
    f["op"] = op;
    f["x"] = scrollLayer_->getPositionX();
    f["index"] = setItem().index;
    engine::Trace::event("carousel", f);
}

bool PaiScene_rank::handleTouch(TouchPhase phase, const Touch& touch) {
    switch (phase) {
        case TouchPhase::Began:
            // Only the part of the strip inside the view can be touched. A running snap goes on.
            if (!scrollView_->isInView(touch.location)) return false;
            touchStart = touch.location;
            return true;
        case TouchPhase::Moved: {
            double dx = touch.location.x - touchStart.x;
            double dy = touch.location.y - touchStart.y;
            if (dx == 0) {
                dx += 1;
                dy += 1;
            }
            // Small moves add up: the reference point stays until they reach the threshold.
            if (dx * dx + dy * dy < 3) return true;
            // Vertical travel counts towards the threshold, but only dx moves the strip.
            scrollLayer_->setPositionX(scrollLayer_->getPositionX() + dx);
            touchStart = touch.location;
            trace("drag");
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            // A cancelled touch snaps too, so the strip never stays between two items.
            setPositionByItem(*setItem().item, kSnapSeconds);
            return true;
    }
    return false;
}

void PaiScene_rank::snapToIndex(int itemIndex, double seconds) {
    if (itemIndex < 1 || itemIndex > static_cast<int>(items.size())) {
        engine::Console::write("PaiScene_rank: no item " + std::to_string(itemIndex) + " of " +
                               std::to_string(items.size()));
        return;
    }
    // Callers count from 1, the vector from 0.
    setPositionByItem(*items[static_cast<size_t>(itemIndex) - 1], seconds);
}

void PaiScene_rank::setItemByIndex(int itemIndex) {
    snapToIndex(itemIndex, kSnapSeconds);
}

void PaiScene_rank::setItemByIndexWithOutAni(int itemIndex) {
    // Zero seconds takes the same path, so it also cancels a running snap and writes the trace
    // events.
    snapToIndex(itemIndex, 0);
}

// The 1-based current index is also the 0-based position of the following item. Since it comes
// from the present position, a second call early in a glide aims at the same item again instead of
// skipping one.
void PaiScene_rank::next() {
    int index = setItem().index;
    if (index < static_cast<int>(items.size()))
        setPositionByItem(*items[static_cast<size_t>(index)], kSnapSeconds);
}

void PaiScene_rank::pre() {
    int index = setItem().index;
    // Two less: one for the 0-based vector, one for the step back.
    if (index > 1) setPositionByItem(*items[static_cast<size_t>(index) - 2], kSnapSeconds);
}

int PaiScene_rank::nowItemIndex() const {
    return setItem().index;
}

// The pointer is borrowed; `items` keeps the node alive as long as the carousel exists.
Node* PaiScene_rank::nowItem() const {
    return setItem().item;
}

}  // namespace orvendel::LevelSelect
