#include "gameScene/PauseLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "game/HostBridge.h"
#include "game/Music.h"
#include "game/Preferences.h"
#include "game/RunState.h"
#include "gameScene/GameScene.h"
#include "gameScene/ImageButton.h"
#include "gameScene/MainScene.h"
#include "gameScene/PanelTrace.h"
#include "gameScene/SoundSwitches.h"

namespace gameScene {

namespace {
// On the panel image centred at (568, 320), below its title ribbon: the resume button, the
// switches side by side, the title button at the bottom.
constexpr engine::Vec2 kAgainPos{568, 320 + 80};
constexpr engine::Vec2 kEffectPos{568 - 60, 320 - 25};
constexpr engine::Vec2 kMusicPos{568 + 60, 320 - 25};
constexpr engine::Vec2 kMainPos{568, 320 - 130};
}  // namespace

PauseLayer::PauseLayer(GameScene* scene) : Panel(scene) {
    game::showCutAds();

    background = engine::Sprite::create("pauseui/bg.png");
    place(*background, {568, 320});
    addChild(background);

    // A best set in a run that is then left through the title button is kept all the same.
    int64_t score = game::runState().scoreNumber;
    if (game::Preferences::read(game::Preferences::highScore) < score) {
        game::Preferences::write(game::Preferences::highScore, score);
    }

    againBtn = addButton("pauseui/againBtn.png", kAgainPos, nullptr,
                         [this] { slideOut([] { game::runState().gameRun = true; }); });
    mainBtn = addButton(
        "pauseui/mainBtn.png", kMainPos, [] { game::Music::playMusic("main"); },
        [this] {
            slideOut(
                [] { engine::Director::get().replaceScene(engine::Node::create<MainScene>()); });
        });
    effectBtn = addButton(effectSwitchImage(), kEffectPos, nullptr,
                          [this] { flipEffectSwitch(*effectBtn); });
    musicBtn = addButton(musicSwitchImage(), kMusicPos, nullptr,
                         [this] { flipMusicSwitch(*musicBtn, "game"); });
}

void PauseLayer::removeFromScene() {
    if (!gameScene->pauseLayer) return;
    gameScene->pauseLayer->removeFromParent();
    gameScene->pauseLayer = nullptr;
    tracePanel("PauseLayer", "remove");
}

}  // namespace gameScene
