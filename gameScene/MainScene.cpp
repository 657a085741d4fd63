/*
 * Builds the title screen and keeps its runner walking. The constructor counts the visit, adds the
 * background, buttons and switches, then starts the runner; from there on callbacks do the work:
 * the image buttons call the press and release handlers, and a timer calls update(). Starting a
 * run is split in two, the press changing the music and the release replacing the scene.
 */
#include "gameScene/MainScene.h"

#include "gameScene/SkyStrip.h"

#include "engine/action/Actions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Director.h"
#include "game/GameModule.h"
#include "game/HostBridge.h"
#include "game/Music.h"
#include "game/Preferences.h"
#include "gameScene/GameScene.h"
#include "gameScene/ImageButton.h"
#include "gameScene/SoundSwitches.h"

namespace gameScene {

StrollDir dir = StrollDir::right;

namespace {
// Where the controls stand on the 1136 x 640 design area: the buttons in the right half,
// clear of the title drawn on the left of the background; the switches in the corner.
constexpr engine::Vec2 kStartPos{852, 360};
constexpr engine::Vec2 kSharePos{852, 245};
constexpr engine::Vec2 kEffectPos{1076, 58};
constexpr engine::Vec2 kMusicPos{986, 58};
// The strolling runner's feet pass over the switches' tops: the switches are drawn in front.
constexpr int kSwitchLevel = 1;
}  // namespace

std::string MainScene::shareText(int64_t best) {
    return "我在《Plimzo》轻松获得" + std::to_string(best) + "分";
}

MainScene::MainScene() {
    ++game::playTime;
    // loadModule sets playTime to 0, so the first visit makes it 1 and skips the ad, the second
    // makes it 2 and shows one, and so on by turns.
    if (game::playTime % 2 == 0) game::showCutAds();

    fitSkyAboveTheDesignArea(*this, sky);
    background = engine::Sprite::create("mainui/mainback.jpg");
    background->setPosition(568, 320);
    addChild(background);

    setKeyHandler([](engine::Key key, engine::KeyPhase phase) {
        if (key == engine::Key::Back && phase == engine::KeyPhase::Released) game::exit();
    });

    startBtn = ImageButton::create(
        "mainui/kaishi.png", [this] { onStartPress(); }, [this] { onStartRelease(); });
    startBtn->setPosition(kStartPos);
    addChild(startBtn);

    // Read once per screen, and onShareRelease shares this copy; a best raised by a run shows up
    // because returning builds a new title screen.
    highScore = game::Preferences::read(game::Preferences::highScore);

    shareBtn = ImageButton::create(
        "mainui/fengxiang.png", [] { game::Music::playSound("click"); },
        [this] { onShareRelease(); });
    shareBtn->setPosition(kSharePos);
    addChild(shareBtn);

    effectBtn = ImageButton::create(
        effectSwitchImage(), [] { game::Music::playSound("click"); },
        [this] { onEffectRelease(); });
    effectBtn->setPosition(kEffectPos);
    addChild(effectBtn, kSwitchLevel);
    musicBtn = ImageButton::create(
        musicSwitchImage(), [] { game::Music::playSound("click"); }, [this] { onMusicRelease(); });
    musicBtn->setPosition(kMusicPos);
    addChild(musicBtn, kSwitchLevel);

    initHero();
}

void MainScene::onVisibleSizeChanged(engine::Size from, engine::Size to) {
    Scene::onVisibleSizeChanged(from, to);
    fitSkyAboveTheDesignArea(*this, sky);
}

void MainScene::onStartPress() {
    game::Music::playSound("click");
    game::Music::playMusic("game");
}

void MainScene::onStartRelease() {
    engine::Director::get().replaceScene(engine::Node::create<GameScene>());
}

void MainScene::onShareRelease() {
    game::shareToSocialSimple(shareText(highScore));
}

void MainScene::onEffectRelease() {
    flipEffectSwitch(*effectBtn);
}

void MainScene::onMusicRelease() {
    flipMusicSwitch(*musicBtn, "main");
}

void MainScene::initHero() {
    hero = engine::Sprite::createWithSpriteFrameName("yidianqianpao0000");
    // 557 lies left of kHeroLeftEnd (560), so the first update turns the runner right whatever
    // `dir` an earlier screen left behind. A start between the two ends would keep the old
    // direction while the new sprite is still unmirrored.
    hero->setPosition(kHeroStartX, kHeroY);
    addChild(hero);
    // kHeroFrames - 1 is 22, the last index of 23 frames counted from 0000; at 1/42 s each, one
    // loop takes about 0.55 s.
    hero->runAction(engine::actions::animateForever(
        engine::Animate::framesFromPattern("yidianqianpao%04d", 0, kHeroFrames - 1),
        kHeroFrameTime));
    // The runner reacts to a tap but leaves the touch to whatever lies under it.
    hero->setTouchHandler(
        [this](engine::TouchPhase phase, const engine::Touch&) { return onHeroTouch(phase); });
    schedule([this] { update(); }, kHeroTick);
}

void MainScene::update() {
    // The turn is decided before the step: the first tick moves 557 to 560, the 181st reaches
    // 1100, and the next turns and goes to 1097. After that x stays within 560 to 1100.
    if (hero->getPositionX() >= kHeroRightEnd) {
        dir = StrollDir::left;
        hero->setScaleX(-1);
    } else if (hero->getPositionX() <= kHeroLeftEnd) {
        dir = StrollDir::right;
        hero->setScaleX(1);
    }
    hero->setPositionX(hero->getPositionX() + (dir == StrollDir::right ? kHeroStep : -kHeroStep));
}

bool MainScene::onHeroTouch(engine::TouchPhase phase) {
    if (phase == engine::TouchPhase::Began) {
        game::showCutAds();
        game::showSystemMessage("谢谢你点我哦...");
    }
    return false;
}

}  // namespace gameScene
