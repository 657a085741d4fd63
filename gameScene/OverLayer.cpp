#include "gameScene/OverLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/LabelBMFont.h"
#include "engine/core/Sprite.h"
#include "game/HostBridge.h"
#include "game/Music.h"
#include "game/Preferences.h"
#include "game/RunState.h"
#include "gameScene/GameScene.h"
#include "gameScene/ImageButton.h"
#include "gameScene/MainScene.h"
#include "gameScene/PanelTrace.h"

#include <string>

namespace gameScene {

namespace {
// On the panel image centred at (568, 320): each number starts in the slot just right of its
// caption ("本局得分", "最高分") and grows to the right; the two buttons below them.
constexpr engine::Vec2 kScorePos{568 - 5, 320 + 120};
constexpr engine::Vec2 kHighPos{568 - 5, 320 + 35};
constexpr engine::Vec2 kAgainPos{568, 320 - 75};
constexpr engine::Vec2 kMainPos{568, 320 - 180};
constexpr const char* kFont = "fonts/123.fnt";
// The mark of a new best: in the free space left of the best score's caption, so that it
// stands clear of numbers of any length.
constexpr const char* kNewBestText = "新纪录";
constexpr const char* kBadgeFont = "sans-serif";
constexpr int kBadgeFontSize = 26;
constexpr engine::Color3B kBadgeColour{220, 40, 40};
constexpr engine::Vec2 kBadgePos{362, 320 + 35};
constexpr double kBadgeTilt = -12;  // degrees

std::shared_ptr<engine::LabelBMFont> numberLabel(double scale) {
    auto label = std::make_shared<engine::LabelBMFont>("0", kFont);
    label->setAnchorPoint({0, 0.5});
    label->setScale(scale);
    return label;
}
}  // namespace

OverLayer::OverLayer(GameScene* scene) : Panel(scene) {
    game::showCutAds();

    background = engine::Sprite::create("pauseui/overback.png");
    place(*background, {568, 320});
    addChild(background);

    auto& run = game::runState();
    scoreLabel = numberLabel(kScoreScale);
    place(*scoreLabel, kScorePos);
    scoreLabel->setString(std::to_string(run.scoreNumber));
    addChild(scoreLabel);

    // From here on scoreNumber holds the larger of the run's score and the stored best: the
    // run's own score is on show already, and the next run scene resets it.
    int64_t best = game::Preferences::read(game::Preferences::highScore);
    const bool newBest = best < run.scoreNumber;
    if (newBest) {
        game::Preferences::write(game::Preferences::highScore, run.scoreNumber);
    } else {
        run.scoreNumber = best;
    }

    highLabel = numberLabel(kHighScale);
    place(*highLabel, kHighPos);
    highLabel->setString(std::to_string(run.scoreNumber));
    addChild(highLabel);

    againBtn = addButton("pauseui/continueBtn.png", kAgainPos, nullptr, [this] {
        slideOut([] { engine::Director::get().replaceScene(engine::Node::create<GameScene>()); });
    });
    mainBtn = addButton(
        "pauseui/mainBtn1.png", kMainPos, [] { game::Music::playMusic("main"); },
        [this] {
            slideOut(
                [] { engine::Director::get().replaceScene(engine::Node::create<MainScene>()); });
        });

    // A best just beaten is marked beside it; nothing else on the panel moves for it.
    if (newBest) {
        newBestBadge =
            std::make_shared<engine::Label>(kNewBestText, kBadgeFont, kBadgeFontSize, kBadgeColour);
        place(*newBestBadge, kBadgePos);
        newBestBadge->setRotation(kBadgeTilt);
        addChild(newBestBadge);
    }
}

void OverLayer::removeFromScene() {
    if (!gameScene->overLayer) return;
    gameScene->overLayer->removeFromParent();
    gameScene->overLayer = nullptr;
    tracePanel("OverLayer", "remove");
}

}  // namespace gameScene
