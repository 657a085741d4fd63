// A bare world layer on the running director, with a runner that stands still (it is not on
// the layer, so its own updates never run) and a fresh run state, for the hazard tests.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "game/Ball.h"
#include "game/Bullet.h"
#include "game/Hero.h"
#include "game/Line.h"
#include "game/Monster.h"
#include "game/RunState.h"
#include "game/RunWorld.h"
#include "tests/game/HazardAssets.h"
#include "tests/game/RunWorldFixture.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace hazardtest {

// Where the tests hang their pendulum balls: the pivot and the rope's length.
inline constexpr double kPivotX = 600;
inline constexpr double kPivotY = 500;
inline constexpr double kRopeLength = 200;

// Counts what the entities ask of the run scene.
using TestWorld = runtest::RecordingWorld;

class HazardTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        loadHazardAssets();
        runtest::resetRun();
        // The one program-wide shot timer would otherwise carry over from the previous test.
        game::Monster::shootTime = 0;
        scene = std::make_shared<engine::Scene>();
        world = std::make_shared<TestWorld>();
        world->hero = std::make_shared<game::Hero>(world.get());
        scene->addChild(world);
        engine::Director::get().runWithScene(scene);
    }
    void TearDown() override {
        game::runState().clearThings();
        EngineTest::TearDown();
    }

    game::Hero& hero() const { return *world->hero; }
    // n ticks of every update on the layer.
    void ticks(int n) { advance(n * game::deltatime); }
    // Adds `entity` to the layer at its (x, y) on `level`.
    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> entity, int level) {
        entity->setPosition(entity->x, entity->y);
        world->addChild(entity, level);
        return entity;
    }
    // A ball hung `offset` px right of the pivot, on the circle, swinging `dir`.
    std::shared_ptr<game::Ball> hang(double offset, game::Ball::Dir dir) {
        const double angle = std::asin(std::abs(offset) / kRopeLength) * 180 / std::numbers::pi;
        const double y = kPivotY - kRopeLength * std::cos(angle * std::numbers::pi / 180);
        auto ball = std::make_shared<game::Ball>(world.get(), kPivotX, kPivotY, kRopeLength,
                                                 kPivotX + offset, y, angle);
        ball->dir = dir;
        place(ball, 2);
        game::runState().ballThings.push_back(ball);
        return ball;
    }
    // The rope of `ball`, hanging from the pivot.
    std::shared_ptr<game::Line> ropeOf(const std::shared_ptr<game::Ball>& ball) {
        auto rope = std::make_shared<game::Line>(world.get(), ball);
        rope->setPosition(kPivotX, kPivotY);
        world->addChild(rope, 0);
        game::runState().lineThings.push_back(rope);
        return rope;
    }
    // A skull shot at (x, y) on level 3.
    std::shared_ptr<game::Bullet> fire(double x, double y) {
        auto shot = place(std::make_shared<game::Bullet>(world.get(), x, y), 3);
        game::runState().bulletThings.push_back(shot);
        return shot;
    }
    // A pursuer on level 3 with its logical x set to `x`.
    std::shared_ptr<game::Monster> pursuer(double x) {
        auto m = std::make_shared<game::Monster>(world.get());
        m->x = x;
        m->y = 300;
        m->setPosition(x, 300);
        world->addChild(m, 3);
        return m;
    }

    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<TestWorld> world;
};

}  // namespace hazardtest
