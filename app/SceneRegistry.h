// The scenes a start can begin with, by the name the command line gives (`--start NAME`):
// the game's "load", "title" and "run", and any that a driver registers (the toolkit's
// launcher registers "launcher").
#pragma once

#include "engine/core/Layer.h"

#include <functional>
#include <memory>
#include <string>

namespace app {

// A first scene other than the game's own; it starts like the title, with every sheet and
// sound loaded and the title music playing. A name given again replaces the earlier one.
void registerStartScene(const std::string& name,
                        std::function<std::shared_ptr<engine::Scene>()> make);
// Whether `name` can start: "load", "title", "run" or a registered name.
bool isKnownStartScene(const std::string& name);
// A new scene of a registered name; null for the game's own names and unknown ones.
std::shared_ptr<engine::Scene> makeRegisteredScene(const std::string& name);
// Runs the scene `name` stands for as the director's first scene; an unknown name runs the
// loading screen, the normal start.
void showStartScene(const std::string& name);

}  // namespace app
