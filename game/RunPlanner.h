// Plans the built-in player's taps: simulates the runner forward with the run's own rules
// (motion, landing, spike contact, belt contact) against the belts and spikes it can see,
// and searches every tick-aligned choice of taps over the next seconds for one that lives.
#pragma once

#include "engine/core/Geometry.h"

#include <vector>

namespace game {

class Hero;
struct RunState;

// What the player sees of a run at one instant.
struct RunView {
    struct Runner {
        double x = 450;         // px, world x of the feet
        double y = 190;         // px, world y of the feet
        double speedY = 0;      // px/s, upwards positive
        double speed = 300;     // px/s off a belt
        double g = -1100;       // px/s²
        double frameWidth = 0;  // px, the frame on show (the hit box depends on it)
        bool canJump = true;    // a tap now would jump
        bool running = true;    // state "run": the next landing restarts nothing
        bool isOnBelt = false;  // belt contact found by the last collision step
        int belt = -1;          // index into belts of that contact, or -1
    };
    struct Belt {
        engine::Rect rect;  // hit box
        double speedX = 0;  // px/s given to the runner
    };
    struct Spike {
        engine::Rect rect;  // hit box
    };
    Runner runner;
    std::vector<Belt> belts;
    std::vector<Spike> spikes;

    // The runner and every belt and spike whose drawn left edge is inside the view (nothing
    // beyond its right edge).
    static RunView of(const Hero& hero, const RunState& run, double viewWidth);
};

class RunPlanner {
public:
    enum class Step { alive, landed, dead };
    // One tick of the runner: the motion step, then (unless it landed, which restarts the
    // updates and so skips it) the collision step.
    static Step step(RunView::Runner& runner, const RunView& view);
    // The jump a tap starts.
    static void tap(RunView::Runner& runner);

    struct Decision {
        bool tap = false;    // tap now
        bool lives = false;  // some choice of taps lives through the whole horizon
        int reached = 0;     // ticks the best choice lives
        double endX = 0;     // px, the runner's x at the end of the best choice
        // The best choice in full: schedule[i] is a tap right after the i-th tick from now
        // (schedule[0] = tap). Empty when no choice lives through the first tick.
        std::vector<bool> schedule;
    };
    // Whether to tap now (before the next tick), from the best of every tap schedule over
    // `horizon` ticks: the one that lives longest and then gets furthest. Waiting wins ties.
    static Decision decide(const RunView& view, int horizon);
};

}  // namespace game
