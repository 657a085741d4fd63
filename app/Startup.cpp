/*
 * Brings the game from checked options to its first scene: standaloneStart stores the options,
 * sets up the game module and the toolkit embedding, then goes through startup to enterMainScene,
 * which reads the stored name.
 */
#include "app/Startup.h"

#include "app/SceneRegistry.h"
#include "app/ToolkitEmbedding.h"
#include "engine/core/Assets.h"
#include "engine/core/Console.h"
#include "game/ErrorReport.h"
#include "game/GameModule.h"
#include "game/HostBridge.h"

namespace app {

namespace {

GameOptions& options() {
    static GameOptions o;
    return o;
}

}  // namespace

const GameOptions& startOptions() {
    return options();
}

void startup() {
    engine::Assets::addSearchPath("res/");
    enterMainScene();
}

void enterMainScene() {
    game::getisAds();
    showStartScene(options().firstScene);
}

bool standaloneStart(const GameOptions& startWith) {
    // Checked before anything is changed, so a refused start leaves the earlier options in place.
    if (!isKnownStartScene(startWith.firstScene)) {
        engine::Console::write("unknown first scene: " + startWith.firstScene);
        return false;
    }
    options() = startWith;
    game::installErrorReport(game::ErrorReportForm::ConsoleOnly);
    game::codeSearchList().push_back("src/");
    game::missingFilePopup = false;
    // The game's code modules are linked into the program: there is no package to load.
    game::loadGameModule();
    // Installed before startup, so the first scene already finds it.
    installToolkitEmbedding();
    startup();
    return true;
}

void resetStartupForTests() {
    game::resetGameModuleForTests();
    options() = GameOptions{};
}

}  // namespace app
