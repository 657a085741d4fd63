// What the game tells the engine about itself at start: its names, its preference folder and
// file, and the design area every screen is laid out on.
#pragma once

#include "config/Config.h"
#include "engine/core/AppDescription.h"
#include "engine/core/Geometry.h"

namespace game {

// The design area, px: every screen stands where it stands on a screen of this size; a
// taller or flatter screen shows more or less above it, never a different width.
inline constexpr engine::Size kDesignSize{config::CONFIG_SCREEN_WIDTH,
                                          config::CONFIG_SCREEN_HEIGHT};

// The description the game's starts hand the engine (engine::Application::describe). The
// preference folder and magic text are where every earlier build kept the player's values.
engine::AppDescription gameDescription();

}  // namespace game
