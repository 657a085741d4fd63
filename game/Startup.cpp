/*
 * Carries a start from the chosen options to the first scene on show. standaloneStart checks the
 * scene name, stores the options and runs loadGameModule, then startup, which hands over to
 * enterMainScene to pick the scene by name. These steps share one StartState, which holds the
 * options, the two once-only flags, the search lists and the registered scene makers. A scene from
 * elsewhere has to be registered before the start that names it, or that start is refused.
 */
#include "game/Startup.h"

#include "config/Config.h"
#include "engine/core/Assets.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/ErrorReport.h"
#include "game/HostBridge.h"
#include "game/Music.h"
#include "gameScene/GameScene.h"
#include "gameScene/LoadScene.h"
#include "gameScene/MainScene.h"

#include <map>
#include <string_view>

namespace game {

int playTime = 0;
bool missingFilePopup = true;

const std::array<SheetFiles, 10> kSheets = {{
    {"gameui/yidianqianpao.plist", "gameui/yidianqianpao.png"},
    {"gameui/yidianshache.plist", "gameui/yidianshache.png"},
    {"gameui/yidianqianchong.plist", "gameui/yidianqianchong.png"},
    {"gameui/wushi.plist", "gameui/wushi.png"},
    {"gameui/kulou.plist", "gameui/kulou.png"},
    {"gameui/xue.plist", "gameui/xue.png"},
    {"gameui/xueyepenjian.plist", "gameui/xueyepenjian.png"},
    {"gameui/yindiantiao.plist", "gameui/yindiantiao.png"},
    {"gameui/jiasu.plist", "gameui/jiasu.png"},
    {"gameui/jiansu.plist", "gameui/jiansu.png"},
}};

namespace {

struct StartState {
    GameOptions options;
    bool screenSetUp = false;
    bool gameModuleLoaded = false;
    std::vector<std::string> codeList;
    std::vector<std::string> nativeList;
    std::map<std::string, std::function<std::shared_ptr<engine::Scene>()>> extraScenes;
};

// Built on the first call, so registerStartScene works even from another file's static
// initialiser, before main runs.
StartState& state() {
    static StartState s;
    return s;
}

// A start straight into the title or a run skips the loading screen, so it does the loading
// screen's work first: sheets, sounds, and the music that screen would be playing.
void loadWithoutLoadingScreen(std::string_view music) {
    loadAllSheets();
    Music::preload();
    Music::playMusic(std::string(music));
}

}  // namespace

const GameOptions& startOptions() {
    return state().options;
}

void loadAllSheets() {
    for (const auto& sheet : kSheets)
        engine::SpriteFrameCache::addSpriteFrames(sheet.plist, sheet.image);
}

std::vector<std::string>& codeSearchList() {
    return state().codeList;
}
std::vector<std::string>& nativeCodeSearchList() {
    return state().nativeList;
}

// The separator goes in only once there is text before it: "a" and "b" give "a;b", and an empty
// list gives an empty string.
std::string searchListText(const std::vector<std::string>& list) {
    std::string text;
    for (const auto& folder : list) {
        if (!text.empty()) text += ";";
        text += folder;
    }
    return text;
}

void setUpScreen() {
    if (state().screenSetUp) return;
    state().screenSetUp = true;
    // The platform sizes the visible area by the fixed-width rule before anything is built;
    // what is left here is to see that it matches what the game was laid out for.
    static_assert(std::string_view(config::CONFIG_SCREEN_AUTOSCALE) == "FIXED_WIDTH",
                  "the screens are laid out for the fixed-width rule");
    static_assert(std::string_view(config::CONFIG_SCREEN_ORIENTATION) == "landscape",
                  "the screens are laid out for landscape");
    auto visible = engine::Director::get().getVisibleSize();
    // Only the width is compared, and a mismatch does not stop the start: it leaves one console
    // line.
    if (visible.width != config::CONFIG_SCREEN_WIDTH) {
        engine::Console::write("screen set-up: the visible width is " +
                               std::to_string(visible.width) + " px, the game is laid out for " +
                               std::to_string(config::CONFIG_SCREEN_WIDTH));
    }
}

void loadGameModule() {
    if (state().gameModuleLoaded) return;
    // Set before the work, so a repeated call returns at once, even one made from within the steps
    // below.
    state().gameModuleLoaded = true;
    setUpScreen();
    registerPointsCallback();
    installErrorReport(ErrorReportForm::Full);
}

void startup() {
    // The sheet paths are relative ("gameui/xue.png"), so the folder has to be listed before
    // enterMainScene loads anything.
    engine::Assets::addSearchPath("res/");
    enterMainScene();
}

void enterMainScene() {
    getisAds();
    // Has to come before a title screen is built: the first load sets playTime to 0, which would
    // wipe out that title's count of 1.
    gameScene::LoadScene::loadModule();
    auto& director = engine::Director::get();
    const std::string& first = state().options.firstScene;
    if (first == "title") {
        loadWithoutLoadingScreen("main");
        director.runWithScene(engine::Node::create<gameScene::MainScene>());
    } else if (first == "run") {
        loadWithoutLoadingScreen("game");
        // "title" and "run" are compared before the registered names, so a scene registered under
        // either is not reached from here.
        director.runWithScene(engine::Node::create<gameScene::GameScene>());
    } else if (auto extra = state().extraScenes.find(first); extra != state().extraScenes.end()) {
        loadWithoutLoadingScreen("main");
        director.runWithScene(extra->second());
    } else {
        director.runWithScene(engine::Node::create<gameScene::LoadScene>());
    }
}

bool standaloneStart(const GameOptions& options) {
    // Tested before anything is stored, so a refused start leaves the earlier options and lists as
    // they were.
    if (!isKnownStartScene(options.firstScene)) {
        engine::Console::write("unknown first scene: " + options.firstScene);
        return false;
    }
    // enterMainScene reads firstScene from here, so this has to precede startup.
    state().options = options;
    installErrorReport(ErrorReportForm::ConsoleOnly);
    codeSearchList().push_back("src/");
    missingFilePopup = false;
    // The game's code modules are linked into the program: there is no package to load.
    loadGameModule();
    startup();
    return true;
}

void registerStartScene(const std::string& name,
                        std::function<std::shared_ptr<engine::Scene>()> make) {
    // Registering a name again replaces its maker.
    state().extraScenes[name] = std::move(make);
}

bool isKnownStartScene(const std::string& name) {
    return name == "load" || name == "title" || name == "run" ||
           state().extraScenes.count(name) > 0;
}

void resetStartupForTests() {
    // Registered scenes are kept across the reset: they are moved out first, because the
    // assignment below empties the whole state.
    auto extra = std::move(state().extraScenes);
    state() = StartState{};
    state().extraScenes = std::move(extra);
    missingFilePopup = true;
}

}  // namespace game
