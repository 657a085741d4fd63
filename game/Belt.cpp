#include "game/Belt.h"

#include "engine/action/Actions.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/LeaveRun.h"
#include "game/RunState.h"

namespace game {

Belt::Belt(RunWorld* layer, double beltX, double beltY)
    : engine::Sprite(engine::SpriteFrameCache::get("jiansu0000")),
      gameLayer(layer),
      x(beltX),
      y(beltY) {
    using namespace engine::actions;
    // One draw decides the kind, an even chance of each.
    int64_t kind = engine::Random::uniformInt(1, 4);
    bool fast = kind == 2 || kind == 3;
    dir = fast ? "right" : "left";
    speedX = fast ? fastSpeed : slowSpeed;
    // The belt runs whatever the state of the run, pauses and the death included.
    auto frames = engine::Animate::framesFromPattern(fast ? "jiasu%04d" : "jiansu%04d", 0, 7);
    runAction(animateForever(std::move(frames), 0.08));
    schedule([this] { update(); }, updateInterval);
}

void Belt::update() {
    const RunState& run = runState();
    if (!run.gameRun) return;
    if (x - run.nowX < -400) remove();
}

void Belt::remove() {
    leaveRun(runState().beltThings, *this);
}

engine::Rect Belt::getRect() const {
    engine::Size size = getContentSize();
    return {x - size.width / 2 + 40, y - size.height / 2, size.width, size.height};
}

}  // namespace game
