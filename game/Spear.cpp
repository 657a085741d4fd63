#include "game/Spear.h"

#include "engine/action/Actions.h"
#include "engine/core/Random.h"
#include "engine/render/Image.h"
#include "game/LeaveRun.h"
#include "game/RunState.h"

namespace game {

namespace {
constexpr double behindView = -100;  // px from nowX past which the spear leaves
}

Spear::Spear(RunWorld* layer, double spearX, double spearY)
    : engine::Sprite(engine::SpriteFrame::wholeImage(engine::ImageCache::get("gameui/spear.png"))),
      gameLayer(layer),
      x(spearX),
      y(spearY) {
    dir = engine::Random::uniformInt(1, 2) == 1 ? VerticalDir::up : VerticalDir::down;
    speedY = static_cast<double>(engine::Random::uniformInt(100, 200));
    downValue = static_cast<double>(engine::Random::uniformInt(90, 110));
    schedule([this] { update(); }, deltatime);
}

void Spear::update() {
    const RunState& run = runState();
    if (!run.gameRun || isStop) return;
    if (y >= upValue) {
        dir = VerticalDir::down;
    } else if (y <= downValue) {
        dir = VerticalDir::up;
        isStop = true;
        // The rest is the spear's own timer: it runs out also while the run is stopped, and
        // it ends with the spear if the spear leaves first.
        using namespace engine::actions;
        runAction(sequence({delay(restTime), callFunc([this] { isStop = false; })}));
    }
    // The tick that begins a rest still makes its step.
    y += dir == VerticalDir::down ? -speedY * deltatime : speedY * deltatime;
    setPosition(x, y);
    if (x - run.nowX < behindView) remove();
}

void Spear::remove() {
    leaveRun(runState().spearThings, *this);
}

engine::Rect Spear::getRect() const {
    engine::Size size = getContentSize();
    return {x - size.width / 2, y - size.height / 2, size.width, size.height - 10};
}

}  // namespace game
