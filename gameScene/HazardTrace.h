// The reserve hazards in the trace's `tick` event: every hazard list that is not empty, and
// the pursuer when there is one.
#pragma once

#include "engine/core/Trace.h"

namespace gameScene {

class GameLayer;

// Adds "items", "balls", "lines", "posts", "spears", "bullets" (those not empty) and
// "monster" (the first pursuer on `world`, if any) to the fields of a tick event.
void traceHazards(engine::Trace::Fields& tick, const GameLayer& world);

}  // namespace gameScene
