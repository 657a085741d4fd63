// What a program tells the engine about itself, once, at start (Application::describe). The
// engine knows no program: its window title, its name in messages, its preference folder and
// file, and the design area its screens are laid out on all come from here.
#pragma once

#include "engine/core/Geometry.h"

#include <string>

namespace engine {

struct AppDescription {
    std::string title;  // the window's title
    // The program's name: the first word of its error lines and the system log's tag; in
    // capitals, the prefix of the environment variables the engine reads (NAME_FRAME_LOG).
    std::string name;
    // The per-user preference folder: the organisation's folder, and the program's in it.
    std::string organization;
    std::string application;
    // The text the preference file begins with, before its format version ("myapp-prefs ").
    // Files written under another text are not read.
    std::string preferenceMagic;
    // What to try when no display is available, said after the reason ("" for nothing).
    std::string noDisplayHint;
    // Design px. The width always fills the screen; the height is the nominal one (the
    // visible height follows the screen's shape) and the window's opening shape.
    Size designSize;
};

}  // namespace engine
