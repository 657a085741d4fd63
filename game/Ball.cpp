#include "game/Ball.h"

#include "engine/core/Random.h"
#include "engine/render/Image.h"
#include "game/LeaveRun.h"
#include "game/RunState.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {
constexpr double behindView = -100;  // px from nowX past which the ball leaves
double sinDegrees(double degrees) {
    return std::sin(degrees * std::numbers::pi / 180);
}
}  // namespace

Ball::Ball(RunWorld* layer, double pivotX, double pivotY, double radius, double ballX, double ballY,
           double ballAngle)
    : engine::Sprite(engine::SpriteFrame::wholeImage(engine::ImageCache::get("gameui/ball.png"))),
      gameLayer(layer),
      circleX(pivotX),
      circleY(pivotY),
      circleR(radius),
      forwardX(pivotX + swingLimit),
      backX(pivotX - swingLimit),
      x(ballX),
      y(ballY),
      angle(ballAngle) {
    dir = engine::Random::uniformInt(1, 2) == 1 ? Dir::forward : Dir::back;
    schedule([this] { update(); }, deltatime);
}

void Ball::update() {
    const RunState& run = runState();
    if (!run.gameRun) return;
    // The turn is decided from where the last tick left the ball, so it swings a little past
    // the limit before it comes back.
    if (x > forwardX) {
        dir = Dir::back;
    } else if (x < backX) {
        dir = Dir::forward;
    }
    // The deflection shrinks on the way to the bottom and grows on the way out; the angle is
    // changed first and the new x uses the changed value.
    if (dir == Dir::forward) {
        if (x < circleX) {
            angle -= angleSpeed;
            x = circleX - circleR * sinDegrees(angle);
        } else {
            angle += angleSpeed;
            x = circleX + circleR * sinDegrees(angle);
        }
    } else {
        if (x > circleX) {
            angle -= angleSpeed;
            x = circleX + circleR * sinDegrees(angle);
        } else {
            angle += angleSpeed;
            x = circleX - circleR * sinDegrees(angle);
        }
    }
    double dx = x - circleX;
    y = circleY - std::sqrt(circleR * circleR - dx * dx);
    setPosition(x, y);
    if (x - run.nowX < behindView) remove();
}

void Ball::remove() {
    leaveRun(runState().ballThings, *this);
}

engine::Rect Ball::getRect() const {
    engine::Size size = getContentSize();
    return {x - size.width / 2 + 10, y - size.height / 2 + 10, size.width - 20, size.height - 20};
}

}  // namespace game
