#include "game/Monster.h"

#include "engine/action/Actions.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/Bullet.h"
#include "game/Hero.h"
#include "game/RunState.h"
#include "game/RunWorld.h"

namespace game {

double Monster::shootTime = 0;

namespace {
constexpr double heroStartX = 450;     // px: where a caught runner is put back
constexpr double monsterStartX = 170;  // px: and where the pursuer goes with it
}  // namespace

Monster::Monster(RunWorld* layer)
    : engine::Sprite(engine::SpriteFrameCache::get("wushi0000")), gameLayer(layer) {
    using namespace engine::actions;
    runAction(animateForever(engine::Animate::framesFromPattern("wushi%04d", 0, 41), 1.0 / 30));
    setScale(1);
    schedule([this] { update(); }, deltatime);
}

void Monster::update() {
    RunState& run = runState();
    if (!run.gameRun) return;
    Hero& hero = *gameLayer->hero;

    x += speed * deltatime;
    speed = fixSpeed;
    if (hero.x - x >= maxBehind) x = hero.x - maxBehind;
    setPositionX(x);

    if (getRect().intersects(hero.getRect()) || x + 10 >= hero.x) {
        // Both go back to where a run starts, so the splash shows at the runner's start.
        hero.x = heroStartX;
        x = monsterStartX;
        hero.died();
    }

    // The timer goes on in the tick of a catch as well.
    shootTime += deltatime;
    if (shootTime >= shootInterval) {
        shootTime = 0;
        auto shot = std::make_shared<Bullet>(gameLayer, x, y);
        shot->setPosition(x, y);
        gameLayer->addChild(shot, 3);
        run.bulletThings.push_back(shot);
    }
}

engine::Rect Monster::getRect() const {
    return {x - 50, y - 50, 100, 100};
}

}  // namespace game
