#include "game/Item.h"

#include "engine/action/Actions.h"
#include "engine/core/Random.h"
#include "engine/render/Image.h"
#include "game/LeaveRun.h"
#include "game/RunState.h"

namespace game {

namespace {
constexpr double skyTop = 750;     // px: a sky item turns down at or above this
constexpr double skyBottom = 500;  // px: and up at or below this
constexpr double groundTop = 0;    // px: a ground item turns down at or above this
constexpr double groundBottom = -200;
constexpr double behindView = -100;  // px from nowX past which the item leaves
}  // namespace

Item::StepBand Item::stepBand(int score) {
    // Items get livelier as the run goes on.
    if (score <= 5) return {3, 8};
    if (score <= 9) return {4, 10};
    if (score <= 14) return {5, 13};
    return {6, 14};
}

Item::Item(RunWorld* layer, double itemX, double itemY, std::string itemType)
    : engine::Sprite(engine::SpriteFrame::wholeImage(engine::ImageCache::get("gameui/item1.png"))),
      gameLayer(layer),
      x(itemX),
      y(itemY),
      type(std::move(itemType)),
      bounds_(type == "sky"      ? Bounds::sky
              : type == "ground" ? Bounds::ground
                                 : Bounds::none) {
    runDir = engine::Random::uniformInt(1, 2) == 1 ? VerticalDir::up : VerticalDir::down;
    StepBand band = stepBand(runState().scoreNumber);
    speedY = static_cast<double>(engine::Random::uniformInt(band.low, band.high));
    schedule([this] { update(); }, deltatime);
}

void Item::update() {
    const RunState& run = runState();
    if (!run.gameRun || isStop) return;
    y += runDir == VerticalDir::up ? speedY : -speedY;
    setPosition(x, y);
    // The turn comes after the move has been shown: the item stands past its bound for one
    // tick, by less than one step.
    if (bounds_ == Bounds::sky) {
        if (y >= skyTop) {
            runDir = VerticalDir::down;
        } else if (y <= skyBottom) {
            runDir = VerticalDir::up;
        }
    } else if (bounds_ == Bounds::ground) {
        if (y <= groundBottom) {
            runDir = VerticalDir::up;
        } else if (y >= groundTop) {
            runDir = VerticalDir::down;
        }
    }
    if (x - run.nowX < behindView) remove();
}

void Item::remove() {
    leaveRun(runState().itemThings, *this);
}

engine::Rect Item::getRect() const {
    engine::Size size = getContentSize();
    return {x - size.width / 4, y - size.height / 2, size.width / 2, size.height};
}

void Item::moveOut() {
    using namespace engine::actions;
    isStop = true;
    double dy = bounds_ == Bounds::sky ? 600 : -600;
    // x and y keep the values they had: only the sprite travels.
    runAction(sequence({moveBy(1.0, {0, dy}), callFunc([this] { remove(); })}));
}

}  // namespace game
