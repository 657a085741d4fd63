#include "gameScene/LoadScene.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "game/GameModule.h"
#include "game/Music.h"
#include "gameScene/MainScene.h"

namespace gameScene {

namespace {
bool moduleLoaded = false;
}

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
}

void LoadScene::load() {
    game::loadAllSheets();
    game::Music::preload();
    game::Music::playMusic("main");
    engine::Director::get().replaceScene(engine::Node::create<MainScene>());
}

}  // namespace gameScene
