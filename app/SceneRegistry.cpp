/*
 * Maps the name of a first scene to the scene that runs. The game's own three names are fixed in
 * the code; others live in one map of factories, which registerStartScene fills and the other
 * functions look up. Registration therefore has to come before the name is checked or shown.
 */
#include "app/SceneRegistry.h"

#include "engine/core/Director.h"
#include "game/GameModule.h"
#include "game/Music.h"
#include "gameScene/GameScene.h"
#include "gameScene/LoadScene.h"
#include "gameScene/MainScene.h"

#include <map>
#include <string_view>

namespace app {

namespace {

// A local static is built on first use, so registering works however early it happens.
std::map<std::string, std::function<std::shared_ptr<engine::Scene>()>>& extraScenes() {
    static std::map<std::string, std::function<std::shared_ptr<engine::Scene>()>> scenes;
    return scenes;
}

// A start straight into the title or a run skips the loading screen, so it does the loading
// screen's work first: sheets, sounds, and the music that screen would be playing.
void loadWithoutLoadingScreen(std::string_view music) {
    game::loadAllSheets();
    game::Music::preload();
    game::Music::playMusic(std::string(music));
}

}  // namespace

void registerStartScene(const std::string& name,
                        std::function<std::shared_ptr<engine::Scene>()> make) {
    extraScenes()[name] = std::move(make);
}

bool isKnownStartScene(const std::string& name) {
    return name == "load" || name == "title" || name == "run" || extraScenes().count(name) > 0;
}

std::shared_ptr<engine::Scene> makeRegisteredScene(const std::string& name) {
    auto it = extraScenes().find(name);
    // The factory runs at each call; the scene is not kept here.
    return it == extraScenes().end() ? nullptr : it->second();
}

void showStartScene(const std::string& name) {
    gameScene::LoadScene::loadModule();
    auto& director = engine::Director::get();
    // The game's names are tested before the map, so a registered "title" or "run" does not
    // replace them here.
    if (name == "title") {
        loadWithoutLoadingScreen("main");
        director.runWithScene(engine::Node::create<gameScene::MainScene>());
    } else if (name == "run") {
        loadWithoutLoadingScreen("game");
        director.runWithScene(engine::Node::create<gameScene::GameScene>());
    } else if (auto extra = extraScenes().find(name); extra != extraScenes().end()) {
        loadWithoutLoadingScreen("main");
        director.runWithScene(extra->second());
    } else {
        // The loading screen does its own loading, so nothing is loaded ahead of it.
        director.runWithScene(engine::Node::create<gameScene::LoadScene>());
    }
}

}  // namespace app
