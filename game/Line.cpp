#include "game/Line.h"

#include "engine/render/Image.h"
#include "game/Ball.h"
#include "game/LeaveRun.h"
#include "game/RunState.h"

namespace game {

namespace {
constexpr double behindView = -100;  // px from nowX past which the rope leaves
}

Line::Line(RunWorld* layer, std::shared_ptr<Ball> hungBall)
    : engine::Sprite(engine::SpriteFrame::wholeImage(engine::ImageCache::get("gameui/line.png"))),
      gameLayer(layer),
      ball(std::move(hungBall)) {
    // Hung from its top end, so that rotating it swings the lower end.
    setAnchorPoint({0.5, 1});
    schedule([this] { update(); }, deltatime);
}

double Line::rotationFor(const Ball& b) {
    // Clockwise is positive: a ball to the right needs the lower end turned anticlockwise.
    return b.x > b.circleX ? -b.angle : b.angle;
}

void Line::update() {
    const RunState& run = runState();
    if (!run.gameRun) return;
    setRotation(rotationFor(*ball));
    if (getPositionX() - run.nowX < behindView) remove();
}

void Line::remove() {
    leaveRun(runState().lineThings, *this);
}

}  // namespace game
