#include "gameScene/LoadScene.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/render/BMFont.h"
#include "engine/render/Image.h"
#include "game/GameModule.h"
#include "game/Music.h"
#include "gameScene/MainScene.h"
#include "gameScene/SoundSwitches.h"

#include <iterator>
#include <string>
#include <vector>

namespace gameScene {

namespace {
bool moduleLoaded = false;

// Every single image the title, a run, the pause panel and the result panel draw, the sound
// switches in both states included (the sheets come with loadAllSheets), decoded here at the
// latest so that the first frame of each does not stall on it.
constexpr const char* kImages[] = {
    "mainui/mainback.jpg",  "mainui/kaishi.png",    "mainui/fengxiang.png",
    "gameui/back.png",      "gameui/cloud.png",     "gameui/back1.png",
    "gameui/back21.png",    "gameui/back22.png",    "gameui/ground1.png",
    "gameui/post.png",      "gameui/pauseBtn.png",  "gameui/ball.png",
    "gameui/item1.png",     "gameui/line.png",      "gameui/spear.png",
    "gameui/spine.png",     "pauseui/bg.png",       "pauseui/againBtn.png",
    "pauseui/mainBtn.png",  "pauseui/overback.png", "pauseui/continueBtn.png",
    "pauseui/mainBtn1.png", kEffectOnImage,         kEffectOffImage,
    kMusicOnImage,          kMusicOffImage,
};
constexpr const char* kFonts[] = {"fonts/123.fnt"};
}  // namespace

void LoadScene::loadModule() {
    if (moduleLoaded) return;
    moduleLoaded = true;
    game::Music::init();
    game::playTime = 0;
}

void LoadScene::resetModuleForTests() {
    moduleLoaded = false;
}

LoadScene::LoadScene() {
    label = std::make_shared<engine::Label>("正在拼命加载中..", "Marker Felt", 30);
    label->setPosition(568, 320);
    addChild(label);
    // The wait is counted from when the screen starts running, so the text is on show first.
    label->runAction(engine::actions::sequence(
        {engine::actions::delay(kWait), engine::actions::callFunc([this] { load(); })}));
    // Every image and font page asked for ahead: a window decodes and uploads them a few at a
    // time while the text is on show, and load() finds them ready (headless, nothing happens
    // before load()).
    std::vector<std::string> images;
    for (const auto& sheet : game::kSheets) images.emplace_back(sheet.image);
    images.insert(images.end(), std::begin(kImages), std::end(kImages));
    engine::ImageCache::preload(images);
    for (const char* font : kFonts) engine::BMFont::preload(font);
}

void LoadScene::load() {
    game::loadAllSheets();
    for (const char* image : kImages) engine::ImageCache::get(image);
    for (const char* font : kFonts) engine::BMFont::get(font);
    game::Music::preload();
    game::Music::playMusic("main");
    engine::Director::get().replaceScene(engine::Node::create<MainScene>());
}

}  // namespace gameScene
