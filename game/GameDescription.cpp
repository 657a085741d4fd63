/*
 * Fills in the fixed names, preference marker, headless hint and design size that the engine is
 * given at start.
 */
#include "game/GameDescription.h"

namespace game {

engine::AppDescription gameDescription() {
    engine::AppDescription d;
    d.title = "Plimzo";
    d.name = "plimzo";
    d.organization = "brask";
    d.application = "plimzo";
    d.preferenceMagic = "plimzo-prefs ";
    d.noDisplayHint = "try the headless runner: plimzo --headless --until 10";
    d.designSize = kDesignSize;
    return d;
}

}  // namespace game
