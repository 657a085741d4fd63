// The rope of a pendulum ball: hangs from the pivot and turns to point at its ball. It leaves
// by its own removal test, not with the ball; once the ball is gone it stands still.
#pragma once

#include "engine/core/Sprite.h"

#include <memory>
#include <string>

namespace game {

class Ball;
class RunWorld;

class Line : public engine::Sprite {
public:
    // The rope of `ball`, anchored at its top middle; createBall places it at the pivot.
    Line(RunWorld* gameLayer, std::shared_ptr<Ball> ball);
    std::string className() const override { return "Line"; }

    RunWorld* gameLayer;         // the world layer that owns the rope
    std::shared_ptr<Ball> ball;  // its ball, kept after the ball has left the world

    // Every tick: turn towards the ball, removal test on the pivot's x.
    void update();
    // Leaves lineThings and the world layer.
    void remove();

    // The rotation (degrees, clockwise positive) that points the rope's lower end at `ball`.
    static double rotationFor(const Ball& ball);
};

}  // namespace game
