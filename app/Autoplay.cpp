#include "app/Autoplay.h"

#include "app/AutoplayScreens.h"
#include "engine/core/Director.h"
#include "game/Hero.h"
#include "game/RunPlanner.h"
#include "game/RunState.h"
#include "gameScene/GameLayer.h"
#include "gameScene/GameScene.h"

namespace app {

namespace {

constexpr engine::Vec2 tapPoint{700, 320};  // design px: on the touch layer, clear of the button
constexpr int horizonTicks = 125;           // ticks searched ahead: 2 s
constexpr engine::Micros tickMicros = 16000;
// A tap halfway between two ticks: the runner is the same all through the gap, and the tap
// cannot tie with a tick at one instant.
constexpr engine::Micros halfTick = tickMicros / 2;

struct Player {
    const gameScene::GameScene* scene = nullptr;  // the run being played
    engine::Micros tapAt = -1;                    // a tap already posted for this instant
    int nextTouchId = 1 << 20;                    // above any finger's id
};

Player& player() {
    static Player p;
    return p;
}

void tapAt(engine::Micros t) {
    Player& p = player();
    if (p.tapAt >= t) return;
    p.tapAt = t;
    int id = p.nextTouchId++;
    auto& director = engine::Director::get();
    director.postTouches(t, engine::TouchPhase::Began, {{id, tapPoint}});
    director.postTouches(t, engine::TouchPhase::Ended, {{id, tapPoint}});
}

}  // namespace

void installAutoplay() {
    // A new player: nothing of an earlier one (a test's) carries over.
    player() = Player{};
    gameScene::GameScene::setTickListener([](gameScene::GameScene& scene) {
        if (autoplayKeepsPlaying(scene)) autoplayRun(scene);
        // A pause must not fall on a jump already on its way: a halted run ignores taps.
        bool tapPending = player().tapAt > engine::Director::get().now();
        autoplayScreensAfterStep(scene, tapPending);
    });
    installScreenAutoplay();
}

void autoplayRun(gameScene::GameScene& scene) {
    Player& p = player();
    // A new run (a new scene may take the address of the one before it).
    if (p.scene != &scene || scene.tickCount() == 1) {
        p = Player{&scene, -1, p.nextTouchId};
    }
    const game::RunState& run = game::runState();
    if (!run.gameRun) return;
    const game::Hero& hero = *scene.gameLayer->hero;
    engine::Micros now = engine::Director::get().now();
    game::RunView view =
        game::RunView::of(hero, run, engine::Director::get().getVisibleSize().width);

    if (view.runner.canJump) {
        if (game::RunPlanner::decide(view, horizonTicks).tap) tapAt(now + halfTick);
        return;
    }
    // In the air. The landing tick restarts the runner's updates and so is never reported:
    // a tap that belongs right after it is decided now, from that tick foreseen.
    game::RunView::Runner next = view.runner;
    if (game::RunPlanner::step(next, view) != game::RunPlanner::Step::landed) return;
    game::RunView landed = view;
    landed.runner = next;
    if (game::RunPlanner::decide(landed, horizonTicks).tap) tapAt(now + tickMicros + halfTick);
}

}  // namespace app
