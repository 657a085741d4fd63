// The run-wide state that every entity of a run reads and writes directly, and the fixed
// simulation step. It lives for the whole process; the run scene and the world layer reset
// it at the start of every run.
#pragma once

#include <memory>
#include <vector>

namespace engine {
class Sprite;
}

namespace game {

class Belt;
class Spine;
class Bullet;
class Item;
class Ball;
class Line;
class Spear;

// The fixed simulation step, seconds: every periodic update advances the run by this much,
// whatever time has really passed.
constexpr double deltatime = 0.016;

struct RunState {
    bool gameRun = false;     // false while paused, dying or over: every update of a run then idles
    double nowX = 0;          // px the world has scrolled; the view shows world x nowX..nowX+1136
    int64_t scoreNumber = 0;  // spikes passed in this run (the result panel puts the best here)
    double itemMoveX = 0;     // px travelled since the last belt-and-spike pair was spawned
    double groundMoveX = 0;   // px travelled past the last ground tile swap point

    // The live entities of each kind, in order of creation.
    std::vector<std::shared_ptr<Belt>> beltThings;            // conveyor belts
    std::vector<std::shared_ptr<Spine>> spineThings;          // spikes, one per belt
    std::vector<std::shared_ptr<Bullet>> bulletThings;        // the pursuer's skull shots
    std::vector<std::shared_ptr<engine::Sprite>> postThings;  // posts of the pendulum balls
    std::vector<std::shared_ptr<Item>> itemThings;            // floating items
    std::vector<std::shared_ptr<Ball>> ballThings;            // pendulum balls
    std::vector<std::shared_ptr<Line>> lineThings;            // pendulum ropes
    std::vector<std::shared_ptr<Spear>> spearThings;          // bobbing spears

    // Empties the eight entity lists (a new world layer holds none of the previous run).
    void clearThings();
};

// The process's one run state.
RunState& runState();

}  // namespace game
