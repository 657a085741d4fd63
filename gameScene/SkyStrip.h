// Every screen stands where it stands on a 1136 x 640 screen; a taller screen shows the strip
// above 640 in the colour of the sky's top edge, so that it reads as more sky, not a black band.
#pragma once

#include "engine/core/Layer.h"

#include <memory>

namespace gameScene {

// The colour of the top edge of the title's and the run's sky images.
inline constexpr engine::Color4B kSkyTopColor{63, 158, 222, 255};

// Adds the strip to `scene` when the visible area is taller than 640; gives it, or null.
std::shared_ptr<engine::ColorLayer> addSkyAboveTheDesignArea(engine::Node& scene);

}  // namespace gameScene
