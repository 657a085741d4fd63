// Every screen stands where it stands on a 1136 x 640 screen; a taller screen shows the strip
// above 640 in the colour of the sky's top edge, so that it reads as more sky, not a black band.
#pragma once

#include "engine/core/Layer.h"

#include <memory>

namespace gameScene {

// The colour of the top edge of the title's and the run's sky images.
inline constexpr engine::Color4B kSkyTopColor{63, 158, 222, 255};

// Fits the strip of `scene` to the visible area: makes it (behind everything else) when the
// area is taller than 640, sizes it to the part above 640, and removes it when the area is
// no taller than 640. `sky` holds the strip, or null.
void fitSkyAboveTheDesignArea(engine::Node& scene, std::shared_ptr<engine::ColorLayer>& sky);

}  // namespace gameScene
