// A fresh game for each screen test: no host bridge, an empty preference store, the
// recording audio player, the sheets loaded and the sound module set up as the loading
// screen leaves them. Audio, preference and host calls are read back from the trace.
#pragma once

#include "TestSupport.h"

#include "app/AutoplayScreens.h"
#include "app/Startup.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Assets.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceStore.h"
#include "game/ErrorReport.h"
#include "game/GameModule.h"
#include "game/HostBridge.h"
#include "game/Music.h"
#include "game/RunState.h"
#include "gameScene/GameScene.h"
#include "gameScene/LoadScene.h"
#include "gameScene/MainScene.h"
#include "host/Bridges.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screentest {

class ScreenTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host::Bridges::removeAll();
        engine::PreferenceStore::install(std::make_unique<engine::MemoryPreferenceStore>());
        engine::AudioPlayer::install(std::make_unique<engine::RecordingAudioPlayer>());
        game::resetCutNumForTests();
        app::resetStartupForTests();
        gameScene::LoadScene::resetModuleForTests();
        game::runState() = game::RunState{};
        gameScene::dir = gameScene::StrollDir::right;
        game::installErrorReport(game::ErrorReportForm::ConsoleOnly);
        game::loadAllSheets();
        trace.events.clear();
        seen_ = 0;
    }
    void TearDown() override {
        host::Bridges::removeAll();
        EngineTest::TearDown();
    }

    // Stores preferences, then sets up the sound module as the loading screen does.
    void startSession(bool musicOn = true, bool effectsOn = true, int64_t best = -1) {
        auto& store = engine::PreferenceStore::get();
        if (!musicOn) store.setBool("IsOnMusic", false);
        if (!effectsOn) store.setBool("IsOnEffect", false);
        if (best >= 0) store.setInt("highScore", best);
        gameScene::LoadScene::loadModule();
        // What the test stored is not what the screens wrote.
        trace.events.clear();
        seen_ = 0;
    }

    template <class S>
    std::shared_ptr<S> show() {
        auto scene = engine::Node::create<S>();
        engine::Director::get().runWithScene(scene);
        return scene;
    }
    template <class S>
    S* running() {
        return dynamic_cast<S*>(engine::Director::get().getRunningScene());
    }

    // The centre of a node on the screen.
    static engine::Vec2 centreOf(const engine::Node& node) {
        auto box = node.getWorldBox();
        return {box.x + box.width / 2, box.y + box.height / 2};
    }
    // A press (touch-began) and a release (touch-ended) of one finger on a node.
    void press(const engine::Node& node, int finger = 1) {
        auto p = centreOf(node);
        touchDown(finger, p.x, p.y);
    }
    void release(int finger = 1, engine::Vec2 at = {20, 20}) { touchUp(finger, at.x, at.y); }
    void click(const engine::Node& node, int finger = 1) {
        press(node, finger);
        release(finger, centreOf(node));
    }

    // What reached the audio player since the last call, as "op file" texts.
    std::vector<std::string> takeAudio() {
        std::vector<std::string> out;
        for (size_t i = seen_; i < trace.events.size(); ++i) {
            const auto& e = trace.events[i];
            if (e.value("ev", "") != "audio") continue;
            std::string op = e["op"];
            out.push_back(e.contains("file") ? op + " " + e["file"].get<std::string>() : op);
        }
        seen_ = trace.events.size();
        return out;
    }
    // Every preference write, as "key=value" texts.
    std::vector<std::string> prefWrites() const {
        std::vector<std::string> out;
        for (const auto& e : trace.of("pref"))
            out.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
        return out;
    }
    // Host calls of one method that were attempted (with or without a bridge).
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& e : trace.of("host")) n += e.value("method", "") == method;
        return n;
    }

    testsupport::TraceCapture trace;
    testsupport::ConsoleCapture console;

private:
    size_t seen_ = 0;
};

// Every scene the director shows, traced as a "scene" event with its class name; and the
// screen player set for short runs that end on the result panel, paused ones, and a way back
// to the title, from the random seed `seed`.
inline void traceScenesAndPlayShortRuns(uint64_t seed) {
    engine::Director::get().setSceneListener([](const engine::Scene& s) {
        engine::Trace::Fields f;
        f["name"] = s.className();
        engine::Trace::event("scene", f);
    });
    engine::Random::seed(seed);
    auto& settings = app::screenAutoplaySettings();
    settings.minTarget = 1;
    settings.maxTarget = 2;
    settings.pausedRunsInFour = 4;
    settings.minPauseStep = 30;
    settings.maxPauseStep = 90;
    settings.titleChoicesInFour = 2;
}

}  // namespace screentest
