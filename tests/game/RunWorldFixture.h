// A stand-in world layer on the running director and a fresh run that is on, optionally with
// a runner where a new run puts it, and the belts and spikes the runner's tests place on it.
#pragma once

#include "engine/core/Director.h"
#include "game/Belt.h"
#include "game/Hero.h"
#include "game/RunState.h"
#include "game/RunWorld.h"
#include "game/Spine.h"
#include "gameScene/GameLayer.h"
#include "tests/game/RunAssets.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <vector>

namespace runtest {

// Records what the entities ask of the run scene.
class RecordingWorld : public game::RunWorld {
public:
    std::vector<int> scores;  // every score shown, in order
    int gameOvers = 0;        // calls of gameOver
    int steps = 0;            // calls of runnerStepped
    void showScore(int score) override { scores.push_back(score); }
    void gameOver() override { ++gameOvers; }
    void runnerStepped() override { ++steps; }
};

// A run that is on, with nothing placed, travelled or scored.
inline void resetRun() {
    game::RunState& run = game::runState();
    run.clearThings();
    run.gameRun = true;
    run.nowX = run.scoreNumber = 0;
    run.itemMoveX = run.groundMoveX = 0;
}

// A belt and the spike it carries.
struct BeltPair {
    std::shared_ptr<game::Belt> belt;
    std::shared_ptr<game::Spine> spine;
};

class RunWorldTest : public testsupport::EngineTest {
protected:
    // `withRunner`: a runner at (450, 190) on level 4, as a new run's world layer has one.
    explicit RunWorldTest(bool withRunner = true) : withRunner(withRunner) {}

    void SetUp() override {
        EngineTest::SetUp();
        loadRunAssets();
        resetRun();
        auto scene = std::make_shared<engine::Scene>();
        world = std::make_shared<RecordingWorld>();
        scene->addChild(world);
        if (withRunner) {
            hero = std::make_shared<game::Hero>(world.get());
            hero->setPosition(450, 190);
            world->addChild(hero, 4);
            world->hero = hero;
        }
        engine::Director::get().runWithScene(scene);
    }
    void TearDown() override {
        game::runState().clearThings();
        EngineTest::TearDown();
    }

    // n ticks of every update.
    void ticks(int n) { advance(n * game::deltatime); }

    // A belt of a random kind centred at (x, 188), on its own.
    std::shared_ptr<game::Belt> addBelt(double x) {
        auto belt = std::make_shared<game::Belt>(world.get(), x, beltY);
        belt->setPosition(x, beltY);
        world->addChild(belt, 2);
        game::runState().beltThings.push_back(belt);
        return belt;
    }
    // The same with its kind set by its speed (px/s, > 0 fast).
    std::shared_ptr<game::Belt> addBelt(double x, double speedX) {
        auto belt = addBelt(x);
        setSpeed(*belt, speedX);
        return belt;
    }
    // A spike whose logical x is `x`, on its own.
    std::shared_ptr<game::Spine> addSpine(double x) {
        auto spine = std::make_shared<game::Spine>(world.get(), x, spineY);
        spine->setPosition(x + game::Spine::drawnOffsetX, spineY);
        world->addChild(spine, 2);
        game::runState().spineThings.push_back(spine);
        return spine;
    }
    // A belt centred at (x, 188) and its spike, placed as the world layer places them.
    BeltPair addPair(double x) {
        auto belt = gameScene::GameLayer::placeBeltPair(*world, x, beltY);
        return {belt, game::runState().spineThings.back()};
    }
    // The same with the belt fast or slow.
    BeltPair addPair(double x, bool fast) {
        BeltPair pair = addPair(x);
        setSpeed(*pair.belt, fast ? game::Belt::fastSpeed : game::Belt::slowSpeed);
        return pair;
    }

    static constexpr double beltY = 188;   // px, every belt's centre
    static constexpr double spineY = 218;  // px, every spike's logical y

    std::shared_ptr<RecordingWorld> world;
    std::shared_ptr<game::Hero> hero;  // null without a runner

private:
    static void setSpeed(game::Belt& belt, double speedX) {
        belt.speedX = speedX;
        belt.dir = speedX > 0 ? "right" : "left";
    }

    bool withRunner;
};

}  // namespace runtest
