/*
 * Holds the game module's process-wide state and does its one-time load. The sheet table drives
 * the loading into the sprite frame cache; the code search lists and the two once-only flags share
 * one state object. loadGameModule checks the screen first, then registers the points callback and
 * installs the full error report. A start may call setUpScreen earlier on its own, and its flag
 * keeps the check from running twice.
 */
#include "game/GameModule.h"

#include "config/Config.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/ErrorReport.h"
#include "game/HostBridge.h"

#include <string_view>

namespace game {

int playTime = 0;
bool missingFilePopup = true;

const std::array<SheetFiles, 10> kSheets = {{
    {"gameui/yidianqianpao.plist", "gameui/yidianqianpao.png", "yidianqianpao", {130, 150}},
    {"gameui/yidianshache.plist", "gameui/yidianshache.png", "yidianshache", {130, 150}},
    {"gameui/yidianqianchong.plist", "gameui/yidianqianchong.png", "yidianqianchong", {130, 150}},
    {"gameui/wushi.plist", "gameui/wushi.png", "wushi", {140, 140}},
    {"gameui/kulou.plist", "gameui/kulou.png", "kulou", {50, 50}},
    {"gameui/xue.plist", "gameui/xue.png", "xue", {80, 80}},
    {"gameui/xueyepenjian.plist", "gameui/xueyepenjian.png", "xueyepenjian", {320, 320}},
    {"gameui/yindiantiao.plist", "gameui/yindiantiao.png", "yindiantiao", {130, 150}},
    {"gameui/jiasu.plist", "gameui/jiasu.png", "jiasu", {400, 40}},
    {"gameui/jiansu.plist", "gameui/jiansu.png", "jiansu", {400, 40}},
}};

namespace {

struct ModuleState {
    bool screenSetUp = false;
    bool gameModuleLoaded = false;
    std::vector<std::string> codeList;
    std::vector<std::string> nativeList;
};

// Built on first use, so a caller that runs during static initialisation still finds it
// constructed.
ModuleState& state() {
    static ModuleState s;
    return s;
}

}  // namespace

void loadAllSheets() {
    for (const auto& sheet : kSheets) {
        engine::SpriteFrameCache::expectSize(sheet.frames, sheet.frameSize);
        engine::SpriteFrameCache::addSpriteFrames(sheet.plist, sheet.image);
    }
}

std::vector<std::string>& codeSearchList() {
    return state().codeList;
}
std::vector<std::string>& nativeCodeSearchList() {
    return state().nativeList;
}

std::string searchListText(const std::vector<std::string>& list) {
    std::string text;
    for (const auto& folder : list) {
        // The text so far decides the separator: "src/" and "res/" give "src/;res/", and an empty
        // list gives an empty text.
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
    // A mismatch is only logged; the game goes on with the width it has.
    if (visible.width != config::CONFIG_SCREEN_WIDTH) {
        engine::Console::write("screen set-up: the visible width is " +
                               std::to_string(visible.width) + " px, the game is laid out for " +
                               std::to_string(config::CONFIG_SCREEN_WIDTH));
    }
}

void loadGameModule() {
    if (state().gameModuleLoaded) return;
    // Set before the work, so a repeated call returns at once.
    state().gameModuleLoaded = true;
    setUpScreen();
    registerPointsCallback();
    installErrorReport(ErrorReportForm::Full);
}

void resetGameModuleForTests() {
    // Clears both flags and both lists together; the pop-up switch lives outside the struct and
    // needs its own line. playTime and the installed error report stay as they are.
    state() = ModuleState{};
    missingFilePopup = true;
}

}  // namespace game
