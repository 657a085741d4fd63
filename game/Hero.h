// The runner: runs right on its own, jumps when the run scene asks, falls back under gravity
// onto the ground at y 190, and takes its horizontal step from the belt it touches. Its motion
// step is also the camera: it scrolls the world layer and advances the run's distances.
#pragma once

#include "engine/core/Sprite.h"
#include "game/RunState.h"

#include <memory>
#include <string>

namespace game {

class Belt;
class RunWorld;

class Hero : public engine::Sprite {
public:
    // Builds the runner for `gameLayer`; the layer then places it and adds it on level 4.
    explicit Hero(RunWorld* gameLayer);
    std::string className() const override { return "Hero"; }

    static constexpr double groundY = 190;     // px, world y of the feet on the ground
    static constexpr double jumpSpeedY = 450;  // px/s, upwards at the start of a jump

    RunWorld* gameLayer;         // the world layer that owns the runner
    double x = 450;              // px, world x of the middle of the feet
    double y = groundY;          // px, world y of the feet
    double normalSpeed = 300;    // px/s, running speed
    double speed = 300;          // px/s, current running speed, used off a belt
    double highSpeed = 400;      // px/s, set by speedUp
    double lowSpeed = 50;        // px/s, set by speedDown
    double accSpeed = 0;         // px/s², never used by the runner; the band update reads it
    double speedY = 0;           // px/s, upwards positive
    double g = -1100;            // px/s², gravity
    bool canJump = true;         // on the ground: the run scene may ask for a jump
    bool isOnBelt = false;       // belt contact found by the last collision step
    std::shared_ptr<Belt> belt;  // the belt in contact, or none
    // What the runner is doing: its landing runs again only after a jump or a stop.
    enum class State { run, jump, stop };
    State state = State::run;

    // The state's name as the trace prints it: "run", "jump" or "stop".
    static const char* stateName(State state);

    // The motion step, every tick.
    void update();
    // The collision step, every tick just after the motion step.
    void updateCollide();
    void jump();
    void run();
    void stop();
    void speedUp();
    void speedDown();
    void speedNormal();
    void initRun();
    // The hit box in world coordinates.
    engine::Rect getRect() const;
    // The death: splash, then the run scene's gameOver.
    void died();

    // These two are defined here so that the planner's search, which calls them for every
    // runner it foresees, can inline them.
    // The height gained in one tick at vertical speed `speedY` (already updated for the tick).
    // The second term is made of the speed, not of gravity: h = speedY × 0.015872.
    static double verticalStep(double speedY) {
        return speedY * deltatime - speedY * deltatime * deltatime / 2;
    }
    // The hit box of a runner at (x, y) showing a frame `frameWidth` px wide.
    static engine::Rect rectAt(double x, double y, double frameWidth) {
        return {x - frameWidth / 2 + 45, y + 5, 40, 60};
    }

private:
    // Stops every action (updates and animation) and registers both updates anew, motion first.
    void restartUpdates();
    void registerUpdates();
    // Which belt the runner's box touches now, if any.
    void findBeltContact(const engine::Rect& rect);

    bool dead_ = false;  // the death sequence has begun: a second contact changes nothing
};

}  // namespace game
