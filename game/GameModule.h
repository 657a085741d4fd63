// The game module as a whole: its load (configuration, host operations, error report), the ten
// sprite sheets, the title-visit counter and the platform's code search lists. The program's
// starts (app/) drive it; the screens read the sheets and the counter.
#pragma once

#include "engine/core/Geometry.h"

#include <array>
#include <string>
#include <vector>

namespace game {

// Title screens built since start: set to 0 when the loading screen's module is first loaded;
// every title screen adds 1.
extern int playTime;

// One sprite sheet: its frame description and the image that holds the frames.
struct SheetFiles {
    const char* plist;       // property-list description, an asset path
    const char* image;       // the sheet image, an asset path
    const char* frames;      // the prefix of its frame names ("wushi" for "wushi0000")
    engine::Size frameSize;  // px, the untrimmed size of each frame, which the hit boxes and
                             // layouts of the game are made for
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

// ---- Module load ----------------------------------------------------------------------------
// Reads the configuration and checks the platform's screen set-up against it (the platform
// applies the fixed-width rule); done once, by whichever start comes first.
void setUpScreen();
// Loads the game module once per process: the screen set-up, the host operations with the
// points callback registered, and the full error report in place of the console-only one.
void loadGameModule();

// Tests only: forget that the game module and the screen were set up, empty the code lists
// and switch the pop-up back on.
void resetGameModuleForTests();

}  // namespace game
