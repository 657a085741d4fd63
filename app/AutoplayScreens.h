// The built-in player's way through the screens around the runs: it presses start on every
// title screen, now and then pauses a run and resumes it, lets a run end once it has scored
// enough, and on the result panel plays again or, sometimes, goes back to the title. Every
// choice comes from the game's one random generator, so a seed repeats the whole session.
// Presses go through the same touch path a finger takes.
#pragma once

namespace gameScene {
class GameScene;
}

namespace app {

struct ScreenAutoplaySettings {
    int pausedRunsInFour = 1;    // runs that get one pause, out of four
    int titleChoicesInFour = 1;  // result panels left through the title button, out of four
    int minTarget = 100;         // the score after which a run may end, drawn per run
    int maxTarget = 250;
    int minPauseStep = 120;  // runner steps into a run before its pause, drawn per run
    int maxPauseStep = 1200;
};

// How the player chooses; changes count from the next installScreenAutoplay.
ScreenAutoplaySettings& screenAutoplaySettings();

// Starts watching the screens for the rest of the process, as a new player (called by
// installAutoplay).
void installScreenAutoplay();

// Whether the run player should play this step of the run. Once the run has reached its
// target it stops jumping and the next spike ends the run, unless the runner has been held
// without scoring for a while (a slow belt holds a runner that does not jump), when it
// plays again until the next point.
bool autoplayKeepsPlaying(gameScene::GameScene& scene);

// The player's look at a run after each traced runner step: the moment to pause, if this run
// is to be paused. `tapPending`: the run player has a jump on its way, which a pause would eat.
void autoplayScreensAfterStep(gameScene::GameScene& scene, bool tapPending);

}  // namespace app
