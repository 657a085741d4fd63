// A bare world layer on the running director, with a runner that stands still (it is not on
// the layer, so its own updates never run) and a fresh run state, for the hazard tests.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "game/Hero.h"
#include "game/Monster.h"
#include "game/RunState.h"
#include "game/RunWorld.h"
#include "tests/game/HazardAssets.h"
#include "tests/game/RunWorldFixture.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace hazardtest {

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

    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<TestWorld> world;
};

}  // namespace hazardtest
