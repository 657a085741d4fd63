#include "gameScene/GameScene.h"

#include "gameScene/SkyStrip.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/storage/PreferenceStore.h"
#include "game/GameDescription.h"
#include "game/Hero.h"
#include "game/Music.h"
#include "game/RunState.h"
#include "gameScene/GameLayer.h"
#include "gameScene/OverLayer.h"
#include "gameScene/PanelTrace.h"
#include "gameScene/PauseLayer.h"
#include "gameScene/RunTrace.h"

namespace gameScene {

namespace {

GameScene::TickListener& tickListener() {
    static GameScene::TickListener listener;
    return listener;
}

std::shared_ptr<engine::Sprite> addTile(engine::Node& parent, const char* image, double x) {
    auto tile = engine::Sprite::create(image);
    tile->setPosition(x, 320);
    parent.addChild(tile);
    return tile;
}

// Moves a band's two tiles left by `step`; a tile that has left the screen goes back behind
// its partner, at most one per tick. What it went past the edge is dropped.
void scrollBand(engine::Sprite& first, engine::Sprite& second, double step) {
    first.setPositionX(first.getPositionX() - step);
    second.setPositionX(second.getPositionX() - step);
    if (first.getPositionX() <= GameScene::bandWrapX) {
        first.setPositionX(GameScene::bandBackX);
    } else if (second.getPositionX() <= GameScene::bandWrapX) {
        second.setPositionX(GameScene::bandBackX);
    }
}

// Where the desktop's Space key taps.
constexpr engine::Vec2 keyTapPoint{568, 320};

}  // namespace

void GameScene::setTickListener(TickListener listener) {
    tickListener() = std::move(listener);
}

GameScene::GameScene() {
    game::RunState& run = game::runState();
    run.gameRun = true;
    run.nowX = 0;
    run.scoreNumber = 0;

    addBackdrop();

    touchLayer_ = std::make_shared<engine::Layer>();
    touchLayer_->setMultiTouchHandler(
        [this](engine::TouchPhase phase, const std::vector<engine::Touch>& touches) {
            return onTouch(phase, touches);
        });
    addChild(touchLayer_, 2);

    addPauseButton();

    gameLayer = std::make_shared<GameLayer>(this);
    gameLayer->setPosition(0, 0);
    addChild(gameLayer);

    scoreLabel = std::make_shared<engine::LabelBMFont>("0", "fonts/123.fnt");
    scoreLabel->setAnchorPoint({0, 0.5});
    scoreLabel->setScale(1.5);
    addChild(scoreLabel);
    layOutToTheVisibleArea();

    schedule([this] { update(); }, game::deltatime);

    // Space on the desktop is a tap: a new touch, begun and ended at once.
    setKeyHandler([this](engine::Key key, engine::KeyPhase phase) {
        if (key != engine::Key::Space || phase != engine::KeyPhase::Pressed) return;
        std::vector<engine::Touch> point{{-1, keyTapPoint}};
        onTouch(engine::TouchPhase::Began, point);
        onTouch(engine::TouchPhase::Ended, point);
    });
}

void GameScene::addBackdrop() {
    fitSkyAboveTheDesignArea(*this, sky);
    addTile(*this, "gameui/back.png", 568);
    cloud1 = addTile(*this, "gameui/cloud.png", 568);
    cloud2 = addTile(*this, "gameui/cloud.png", 1704);
    back1 = addTile(*this, "gameui/back21.png", 568);
    back2 = addTile(*this, "gameui/back22.png", 1704);
    back21 = addTile(*this, "gameui/back1.png", 568);
    back22 = addTile(*this, "gameui/back1.png", 1704);
}

void GameScene::addPauseButton() {
    pauseBtn = engine::Sprite::create("gameui/pauseBtn.png");
    pauseBtn->setTouchHandler([this](engine::TouchPhase phase, const engine::Touch&) {
        if (phase == engine::TouchPhase::Began) {
            pauseBtn->setScale(1.1);
            game::Music::playSound("click");
            return true;
        }
        if (phase == engine::TouchPhase::Ended) {
            pauseBtn->setScale(1);
            // The button stays live under the dim layer and during the death; only a running
            // run can be paused, so no second dim layer or panel is ever stacked.
            if (game::runState().gameRun) gamePause();
        }
        return false;
    });
    addChild(pauseBtn, 2);
}

void GameScene::layOutToTheVisibleArea() {
    const double top = engine::Director::get().getVisibleSize().height;
    pauseBtn->setPosition(70, top - 60);
    scoreLabel->setPosition(568, top - 50);
    fitSkyAboveTheDesignArea(*this, sky);
}

void GameScene::onVisibleSizeChanged(engine::Size from, engine::Size to) {
    Scene::onVisibleSizeChanged(from, to);
    layOutToTheVisibleArea();
}

bool GameScene::onTouch(engine::TouchPhase phase, const std::vector<engine::Touch>& touches) {
    if (phase != engine::TouchPhase::Began) return false;
    // jump clears canJump, so one event jumps once and ends unclaimed at a second point.
    for (size_t i = 0; i < touches.size(); ++i) {
        if (!gameLayer->hero->canJump) return false;
        gameLayer->hero->jump();
    }
    return true;
}

void GameScene::update() {
    if (!game::runState().gameRun) return;
    const game::Hero& hero = *gameLayer->hero;
    constexpr double dt = game::deltatime;
    // The runner's own pace, not the distance it covered: the bands keep it on belts.
    double s = hero.speed * dt + 0.5 * hero.accSpeed * dt * dt;
    double far = s * 0.25;
    if (far > 0) scrollBand(*back1, *back2, far);
    scrollBand(*back21, *back22, s * 0.4);
    scrollBand(*cloud1, *cloud2, s * 0.2);
}

void GameScene::addDimLayer() {
    colorLayer = std::make_shared<engine::ColorLayer>(engine::Color4B{0, 0, 0, 128});
    addChild(colorLayer, 10);
    tracePanel("colorLayer", "add");
}

void GameScene::slideIn(const std::shared_ptr<engine::Layer>& panel, const std::string& name) {
    // The score hangs from the top of the screen and would stand out above the panel's
    // ribbon (or behind it, on a flat screen); the panel comes back with it.
    scoreLabel->setVisible(false);
    // From one screen width to the left onto the screen.
    panel->setAnchorPoint({0, 0});
    panel->setPosition(-game::kDesignSize.width, 0);
    addChild(panel, 10);
    tracePanel(name, "add");
    panel->runAction(engine::actions::moveBy(0.3, {game::kDesignSize.width, 0}));
}

void GameScene::gamePause() {
    game::runState().gameRun = false;
    addDimLayer();
    pauseLayer = std::make_shared<PauseLayer>(this);
    slideIn(pauseLayer, "PauseLayer");
    // A paused game is often left for good: what the pause stored must be on disk.
    engine::PreferenceStore::get().flush();
}

void GameScene::onEnterBackground() {
    if (!game::runState().gameRun) return;
    // The window's clock stops too; where it does not (a scripted run), the run must not go
    // on unseen.
    game::runState().gameRun = false;
    heldInBackground_ = true;
}

void GameScene::onEnterForeground() {
    if (!heldInBackground_) return;
    heldInBackground_ = false;
    gamePause();
}

void GameScene::gameOver() {
    game::runState().gameRun = false;
    addDimLayer();
    overLayer = std::make_shared<OverLayer>(this);
    slideIn(overLayer, "OverLayer");
}

void GameScene::runnerStepped() {
    ++ticks_;
    traceTick(*this, ticks_);
    if (tickListener()) tickListener()(*this);
}

}  // namespace gameScene
