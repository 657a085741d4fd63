// A run scene on the running director, with the run's assets, a recording audio player and a
// capture of the trace, for the scene tests.
#pragma once

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Director.h"
#include "game/Belt.h"
#include "game/Hero.h"
#include "game/Music.h"
#include "game/RunState.h"
#include "game/Spine.h"
#include "gameScene/GameLayer.h"
#include "gameScene/GameScene.h"
#include "tests/game/RunAssets.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace runtest {

class RunSceneTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        loadRunAssets();
        engine::AudioPlayer::install(std::make_unique<engine::RecordingAudioPlayer>());
        game::IsOnMusic = true;
        game::IsOnEffect = true;
        trace = std::make_unique<testsupport::TraceCapture>();
        scene = std::make_shared<gameScene::GameScene>();
        engine::Director::get().runWithScene(scene);
    }
    void TearDown() override {
        trace.reset();
        game::runState().clearThings();
        EngineTest::TearDown();
    }

    game::Hero& hero() const { return *scene->gameLayer->hero; }
    gameScene::GameLayer& world() const { return *scene->gameLayer; }
    void ticks(int n) { advance(n * game::deltatime); }

    // Takes every belt and spike out of the run, so the runner runs free.
    static void clearObstacles() {
        auto belts = game::runState().beltThings;
        for (const auto& b : belts) b->remove();
        auto spines = game::runState().spineThings;
        for (const auto& s : spines) s->remove();
    }
    // Makes a belt fast or slow whatever its draw was.
    static void makeKind(game::Belt& belt, bool fast) {
        belt.dir = fast ? "right" : "left";
        belt.speedX = fast ? game::Belt::fastSpeed : game::Belt::slowSpeed;
    }
    // Children of `parent` of one class.
    static int countOf(const engine::Node& parent, const std::string& className) {
        int n = 0;
        for (const auto& c : parent.getChildren()) n += c->className() == className;
        return n;
    }

    std::unique_ptr<testsupport::TraceCapture> trace;
    std::shared_ptr<gameScene::GameScene> scene;
};

}  // namespace runtest
