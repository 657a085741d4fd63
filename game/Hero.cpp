/*
 * Moves the runner tick by tick, scrolls the world by the same horizontal step and tests contacts
 * with spines, shots and belts. The two updates and the animation are all actions of this sprite,
 * so a change of state stops them together and registers the updates again before it starts an
 * animation. The belt found by one collision step sets the horizontal speed of the next motion
 * step. Once died clears gameRun, both updates and the state changes do nothing.
 */
#include "game/Hero.h"

#include "engine/action/Actions.h"
#include "engine/core/Console.h"
#include "engine/core/Trace.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/Belt.h"
#include "game/Bullet.h"
#include "game/Music.h"
#include "game/RunState.h"
#include "game/RunWorld.h"
#include "game/Spine.h"

namespace game {

namespace {

using engine::Animate;

void startAnimation(Hero& hero, const char* pattern, int last, double delay) {
    hero.runAction(
        engine::actions::animateForever(Animate::framesFromPattern(pattern, 0, last), delay));
}
void startRunning(Hero& hero) {
    startAnimation(hero, "yidianqianchong%04d", 14, 0.02);
}
void startBraking(Hero& hero) {
    startAnimation(hero, "yidianshache%04d", 23, 1.0 / 60);
}
void startJumping(Hero& hero) {
    startAnimation(hero, "yindiantiao%04d", 42, 1.0 / 43);
}

}  // namespace

Hero::Hero(RunWorld* layer)
    : engine::Sprite(engine::SpriteFrameCache::get("yidianqianpao0000")), gameLayer(layer) {
    initRun();
    registerUpdates();
}

void Hero::initRun() {
    // The position is the middle of the feet.
    setAnchorPoint({0.5, 0});
    startRunning(*this);
}

void Hero::registerUpdates() {
    // Motion first: the collision step tests the position the motion step has just made.
    schedule([this] { update(); }, deltatime);
    schedule([this] { updateCollide(); }, deltatime);
}

// Stopping the actions drops the updates too, and without the second call the runner would freeze.
// Start an animation after this call, or it is stopped as well.
void Hero::restartUpdates() {
    stopAllActions();
    registerUpdates();
}

const char* Hero::stateName(State s) {
    switch (s) {
        case State::run:
            return "run";
        case State::jump:
            return "jump";
        case State::stop:
            return "stop";
    }
    return "?";
}

// With a frame 130 px wide at x 450, y 190, the box starts at 430, 195 and is 40 by 60.
engine::Rect Hero::getRect() const {
    return rectAt(x, y, getContentSize().width);
}

void Hero::update() {
    RunState& run = runState();
    if (!run.gameRun) return;
    double s = isOnBelt && belt ? belt->speedX * deltatime : speed * deltatime;
    x += s;
    // Speed changes before height: the first tick of a jump takes 450 down to 432.4 px/s and lifts
    // the feet about 6.86 px, clear of the ground test below.
    speedY += g * deltatime;
    y += verticalStep(speedY);
    // speedY keeps falling on the ground; this puts the feet back at 190 every tick.
    if (y <= groundY) {
        y = groundY;
        canJump = true;
        // This branch runs on every grounded tick; the state test keeps the running animation from
        // restarting each time.
        if (state != State::run) speedNormal();
    }
    setPosition(x, y);
    // The layer goes left as far as the runner goes right, so he keeps his place on the screen.
    gameLayer->setPositionX(gameLayer->getPositionX() - s);
    run.nowX += s;
    run.itemMoveX += s;
    run.groundMoveX += s;
}

void Hero::updateCollide() {
    RunState& run = runState();
    if (!run.gameRun) return;
    engine::Rect rect = getRect();
    // A copy: a death in the loop must not disturb the walk.
    auto spines = run.spineThings;
    for (const auto& spine : spines) {
        // isPass lets each spine score once. The test precedes the contact test, so a spine
        // reached in the step of the death still counts.
        if (x >= spine->x && !spine->isPass) {
            spine->isPass = true;
            ++run.scoreNumber;
            gameLayer->showScore(run.scoreNumber);
        }
        if (rect.intersects(spine->getRect())) {
            died();
            engine::Console::write("spine collide");
        }
    }
    auto shots = run.bulletThings;
    for (const auto& shot : shots) {
        if (rect.intersects(shot->getRect())) {
            died();
            shot->remove();
        }
    }
    findBeltContact(rect);
    gameLayer->runnerStepped();
}

void Hero::findBeltContact(const engine::Rect& rect) {
    for (const auto& b : runState().beltThings) {
        // The first belt touched wins; later ones in the list are not tested.
        if (rect.intersects(b->getRect())) {
            isOnBelt = true;
            belt = b;
            return;
        }
    }
    isOnBelt = false;
    belt.reset();
}

void Hero::jump() {
    if (!runState().gameRun) return;
    state = State::jump;
    canJump = false;
    restartUpdates();
    startJumping(*this);
    // Assigned, not added, because speedY has been falling all the while on the ground.
    speedY = jumpSpeedY;
}

void Hero::run() {
    if (!runState().gameRun) return;
    restartUpdates();
    state = State::run;
    startRunning(*this);
}

void Hero::stop() {
    if (!runState().gameRun) return;
    restartUpdates();
    state = State::stop;
    startBraking(*this);
}

void Hero::speedUp() {
    if (!runState().gameRun) return;
    restartUpdates();
    startRunning(*this);
    speed = highSpeed;
    accSpeed = 0;
}

void Hero::speedDown() {
    if (!runState().gameRun) return;
    stop();
    speed = lowSpeed;
    accSpeed = 0;
}

void Hero::speedNormal() {
    run();
    accSpeed = 0;
    speed = normalSpeed;
}

void Hero::died() {
    // Two contacts in one step (a spike and a skull shot) give one death, one splash and one
    // result panel.
    if (dead_) return;
    dead_ = true;
    engine::Trace::event("died", {{"x", x}, {"y", y}});
    Music::playSound("hurt");
    runState().gameRun = false;
    stopAllActions();
    setVisible(false);

    using namespace engine::actions;
    auto splash = engine::Sprite::createWithSpriteFrameName("xueyepenjian0000");
    splash->setAnchorPoint({0.5, 0});
    splash->setPosition(x + 30, y - 50);
    gameLayer->addChild(splash, 3);
    // The callback captures the world, not the runner, so it does not need the runner to exist
    // when the splash ends.
    RunWorld* world = gameLayer;
    splash->runAction(sequence({animate(Animate::framesFromPattern("xueyepenjian%04d", 0, 8), 0.1),
                                hide(), callFunc([world] { world->gameOver(); }), removeSelf()}));
}

}  // namespace game
