#include "app/AutoplayScreens.h"

#include "engine/action/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "game/Hero.h"
#include "game/RunState.h"
#include "gameScene/GameLayer.h"
#include "gameScene/GameScene.h"
#include "gameScene/ImageButton.h"
#include "gameScene/MainScene.h"
#include "gameScene/OverLayer.h"
#include "gameScene/PauseLayer.h"

#include <memory>

namespace app {

namespace {

constexpr engine::Micros kPollEvery = 100000;  // how often the screens are looked at
constexpr engine::Micros kHold = 80000;        // how long a button is held down
constexpr int kStuckSteps = 300;               // steps without a point that count as held

struct ScreenPlayer {
    ScreenAutoplaySettings settings;
    std::weak_ptr<engine::Node> handled;  // the screen or panel last acted on
    bool planned = false;                 // this run's target and pause have been decided
    int pauseAtStep = -1;                 // the traced step of this run to pause after, or -1
    int target = 0;                       // the score after which this run may end
    int lastScore = 0;                    // the score at the last step
    int lastScoreStep = 0;                // the step at which the score last changed
    int nextTouchId = 1 << 24;            // above the fingers' and the run player's ids
    std::shared_ptr<engine::FunctionTimer> poll;
};

ScreenPlayer& player() {
    static ScreenPlayer p;
    return p;
}

engine::Micros tenths(int lo, int hi) {
    return engine::Random::uniformInt(lo, hi) * 100000;
}

// A press at `at` and its release `hold` later, at the node's centre as it stands now.
void pressAt(const engine::Node& node, engine::Micros at, engine::Micros hold) {
    engine::Rect box = node.getWorldBox();
    engine::Vec2 centre{box.x + box.width / 2, box.y + box.height / 2};
    int id = player().nextTouchId++;
    auto& director = engine::Director::get();
    director.postTouches(at, engine::TouchPhase::Began, {{id, centre}});
    director.postTouches(at + hold, engine::TouchPhase::Ended, {{id, centre}});
}

// Acts once on each new screen or panel that has come to rest.
bool firstLookAt(const std::shared_ptr<engine::Node>& node) {
    if (!node || player().handled.lock() == node) return false;
    player().handled = node;
    return true;
}

// A panel has come to rest once its slide-in has ended.
bool atRest(const engine::Node& panel) {
    return panel.getNumberOfRunningActions() == 0;
}

void lookAtScreens() {
    auto& director = engine::Director::get();
    auto scene = director.runningScene();
    engine::Micros now = director.now();
    if (auto* title = dynamic_cast<gameScene::MainScene*>(scene.get())) {
        if (firstLookAt(scene)) pressAt(*title->startBtn, now + tenths(5, 15), kHold);
    } else if (auto* run = dynamic_cast<gameScene::GameScene*>(scene.get())) {
        // A panel is pressed only once it has slid in.
        if (run->pauseLayer && atRest(*run->pauseLayer) && firstLookAt(run->pauseLayer)) {
            pressAt(*run->pauseLayer->againBtn, now + tenths(3, 10), kHold);
        } else if (run->overLayer && atRest(*run->overLayer) && firstLookAt(run->overLayer)) {
            bool toTitle = engine::Random::uniformInt(1, 4) <= player().settings.titleChoicesInFour;
            auto& button = toTitle ? *run->overLayer->mainBtn : *run->overLayer->againBtn;
            pressAt(button, now + tenths(5, 15), kHold);
        }
    }
}

void schedulePoll(engine::Micros at) {
    auto& p = player();
    engine::Director::get().clock().schedule(p.poll, at);
}

}  // namespace

ScreenAutoplaySettings& screenAutoplaySettings() {
    static ScreenAutoplaySettings settings;
    return settings;
}

void installScreenAutoplay() {
    auto& p = player();
    p = ScreenPlayer{};
    p.settings = screenAutoplaySettings();
    p.poll = std::make_shared<engine::FunctionTimer>([](engine::Micros t) {
        engine::Director::get().guard(lookAtScreens);
        schedulePoll(t + kPollEvery);
    });
    schedulePoll(engine::Director::get().now() + kPollEvery);
}

bool autoplayKeepsPlaying(gameScene::GameScene& scene) {
    auto& p = player();
    const auto& s = p.settings;
    int step = scene.tickCount();
    int score = game::runState().scoreNumber;
    if (step == 1) {
        // A new run: decide once how far it goes and whether, and when, it is paused.
        p.planned = true;
        p.target = static_cast<int>(engine::Random::uniformInt(s.minTarget, s.maxTarget));
        p.pauseAtStep =
            engine::Random::uniformInt(1, 4) <= s.pausedRunsInFour
                ? static_cast<int>(engine::Random::uniformInt(s.minPauseStep, s.maxPauseStep))
                : -1;
        p.lastScore = score;
        p.lastScoreStep = step;
    }
    if (score != p.lastScore) {
        p.lastScore = score;
        p.lastScoreStep = step;
    }
    if (!p.planned || score < p.target) return true;
    return step - p.lastScoreStep >= kStuckSteps;
}

void autoplayScreensAfterStep(gameScene::GameScene& scene, bool tapPending) {
    auto& p = player();
    if (!p.planned || p.pauseAtStep < 0 || scene.tickCount() < p.pauseAtStep) return;
    // On the ground with no jump on its way, a pause costs the run nothing.
    if (tapPending || !scene.gameLayer->hero->canJump || !game::runState().gameRun) return;
    p.pauseAtStep = -1;
    // Pressed and released at once, just after this step: the run stops before the next one.
    pressAt(*scene.pauseBtn, engine::Director::get().now() + 1000, 0);
}

}  // namespace app
