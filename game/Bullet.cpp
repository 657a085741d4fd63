/*
 * Moves a shot by its own tick, taking its forward speed from the runner each time and bouncing it
 * between two heights. It starts out falling, turns up at 200, down again at 250, and is removed
 * on reaching 200 the second time. The layer's hero must exist before a shot is made, since the
 * constructor already reads its speed.
 */
#include "game/Bullet.h"

#include "engine/action/Actions.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/Hero.h"
#include "game/LeaveRun.h"
#include "game/RunState.h"
#include "game/RunWorld.h"

namespace game {

Bullet::Bullet(RunWorld* layer, double shotX, double shotY)
    : engine::Sprite(engine::SpriteFrameCache::get("kulou0000")),
      gameLayer(layer),
      x(shotX),
      y(shotY),
      speedX(layer->hero->speed + lead) {
    using namespace engine::actions;
    runAction(animateForever(engine::Animate::framesFromPattern("kulou%04d", 0, 22), 1.0 / 42));
    schedule([this] { update(); }, deltatime);
}

void Bullet::update() {
    const RunState& run = runState();
    if (!run.gameRun) return;
    // The runner's own speed, not its belt's: the shot keeps its pace whatever the runner
    // stands on.
    speedX = gameLayer->hero->speed + lead;
    x += speedX * deltatime;
    y += dir == VerticalDir::down ? -speedY * deltatime : speedY * deltatime;
    // Tested before the bounce below, so the tick of the first bounce still grows the sprite.
    if (time == 0) {
        scale += 0.02;
        setScale(scale);
    }
    if (dir == VerticalDir::down && y <= floorY) {
        dir = VerticalDir::up;
        ++time;
        if (time >= 2) {
            remove();
            // Returns at once so that a removed shot is not positioned again.
            return;
        }
    } else if (dir == VerticalDir::up && y >= ceilingY) {
        dir = VerticalDir::down;
    }
    setPosition(x, y);
}

void Bullet::remove() {
    leaveRun(runState().bulletThings, *this);
}

engine::Rect Bullet::getRect() const {
    engine::Size size = getContentSize();
    return {x - size.width / 2, y - size.height / 2, size.width, size.height};
}

}  // namespace game
