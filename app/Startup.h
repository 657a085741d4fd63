// The program's start-up: the standalone start and the last steps every start shares,
// `startup` and `enterMainScene`, which show the first scene.
#pragma once

#include <string>

namespace app {

// What the command line asks of the standalone start.
struct GameOptions {
    std::string firstScene =
        "load";            // "load" (the normal start), "title", "run", or a registered name
    bool hazards = false;  // let the world layer build its reserve hazards (demos)
};
// The options of the running start (defaults until a start ran).
const GameOptions& startOptions();

// The last step of either start: "res/" on the asset search list, then enterMainScene.
void startup();
// Asks the host whether adverts are shown (the answer is not used), then shows the first
// scene: the loading screen in a normal start.
void enterMainScene();
// The standalone start, steps in order. Gives false when the first scene asked for is unknown.
bool standaloneStart(const GameOptions& options = {});

// Tests only: forget that the game module and the screen were set up, empty the code lists,
// switch the pop-up back on and restore the default options.
void resetStartupForTests();

}  // namespace app
