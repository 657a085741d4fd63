// Start-up of the game module: the standalone start, the module load (configuration, host
// operations, error report), `startup` and `enterMainScene`, the ten sprite sheets, the
// title-visit counter and the platform's code search lists.
#pragma once

#include "engine/core/Layer.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

// What the command line asks of the standalone start.
struct GameOptions {
    std::string firstScene =
        "load";            // "load" (the normal start), "title", "run", or a registered name
    bool hazards = false;  // let the world layer build its reserve hazards (demos)
};
// The options of the running start (defaults until a start ran).
const GameOptions& startOptions();

// Title screens built since start: set to 0 when the loading screen's module is first loaded;
// every title screen adds 1.
extern int playTime;

// One sprite sheet: its frame description and the image that holds the frames.
struct SheetFiles {
    const char* plist;  // property-list description, an asset path
    const char* image;  // the sheet image, an asset path
};
// Every sheet of the game, in the order the loading screen loads them.
extern const std::array<SheetFiles, 10> kSheets;
// Loads the ten sheets into the frame cache, one after the other, each at once.
void loadAllSheets();

// ---- The platform's code search lists ----------------------------------------------------
// Our code is linked in, so nothing is looked up through these lists; the starts keep them
// the way a scripted build would and log them, which helps when a host embeds the game.
std::vector<std::string>& codeSearchList();
std::vector<std::string>& nativeCodeSearchList();
// A list as one log line: its folders joined with ";".
std::string searchListText(const std::vector<std::string>& list);
// Whether a missing asset would be announced in a pop-up; both starts switch it off. (The
// engine never pops anything up; a missing asset gives one console line.)
extern bool missingFilePopup;

// ---- Start-up -------------------------------------------------------------------------------
// Reads the configuration and checks the platform's screen set-up against it (the platform
// applies the fixed-width rule); done once, by whichever start comes first.
void setUpScreen();
// Loads the game module once per process: the screen set-up, the host operations with the
// points callback registered, and the full error report in place of the console-only one.
void loadGameModule();
// The last step of either start: "res/" on the asset search list, then enterMainScene.
void startup();
// Asks the host whether adverts are shown (the answer is not used), then shows the first
// scene: the loading screen in a normal start.
void enterMainScene();
// The standalone start, steps in order. Gives false when the first scene asked for is unknown.
bool standaloneStart(const GameOptions& options = {});

// A first scene other than the game's own (the toolkit's launcher registers "launcher").
void registerStartScene(const std::string& name,
                        std::function<std::shared_ptr<engine::Scene>()> make);
// Whether `name` can start: "load", "title", "run" or a registered name.
bool isKnownStartScene(const std::string& name);

// Tests only: forget that the game module and the screen were set up, empty the code lists,
// switch the pop-up back on and restore the default options.
void resetStartupForTests();

}  // namespace game
