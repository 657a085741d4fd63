// The built-in player (--autoplay): watches every run scene and taps, through the same touch
// path a finger takes, whenever its planner finds that a jump now is what keeps the runner
// alive and moving.
#pragma once

namespace gameScene {
class GameScene;
}

namespace app {

// Starts the built-in player for the rest of the process.
void installAutoplay();

// The player's step in a run: called after every traced runner step of a running run scene.
void autoplayRun(gameScene::GameScene& scene);

// Searches the player has run since it was installed: it plans again only when the runner
// leaves its plan, a belt or spike comes into view or the plan nears its end.
long long autoplayPlansMade();

}  // namespace app
