// The trace's `tick` event: the whole run as it stands after one collision step of the runner.
#pragma once

namespace gameScene {

class GameScene;

// Writes tick number `n` of the run shown by `scene` (nothing when tracing is off).
void traceTick(const GameScene& scene, int n);

}  // namespace gameScene
