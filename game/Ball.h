// A pendulum ball: swings on its rope around a pivot at a steady 1 degree per tick, turning
// once it has passed 170 px to either side, until it has fallen behind the view.
#pragma once

#include "engine/core/Sprite.h"

#include <string>

namespace game {

class RunWorld;

class Ball : public engine::Sprite {
public:
    // A ball hanging from the pivot (circleX, circleY) on a rope of circleR, at (x, y) with
    // the rope `angle` degrees from straight down. createBall places and adds it.
    Ball(RunWorld* gameLayer, double circleX, double circleY, double circleR, double x, double y,
         double angle);
    std::string className() const override { return "Ball"; }

    RunWorld* gameLayer;    // the world layer that owns the ball
    double circleX;         // px, world x of the pivot
    double circleY;         // px, world y of the pivot
    double circleR;         // px, the rope's length
    double forwardX;        // px: right of this the ball swings back (circleX + 170)
    double backX;           // px: left of this the ball swings forward (circleX - 170)
    double x;               // px, world x of the centre
    double y;               // px, world y of the centre
    double angle;           // degrees from straight down; the side is told by x against circleX
    double angleSpeed = 1;  // degrees per tick
    // Swinging right or left; the trace prints dirName's text.
    enum class Dir { forward, back };
    Dir dir;
    // "forward" or "back", as the trace prints it.
    static constexpr const char* dirName(Dir d) { return d == Dir::forward ? "forward" : "back"; }

    // Every tick: turn past the limits, step the angle, place the ball on the circle, removal.
    void update();
    // Leaves ballThings and the world layer.
    void remove();
    // The image's box inset by 10 px on every side.
    engine::Rect getRect() const;

    static constexpr double swingLimit = 170;  // px either side of the pivot before turning
};

}  // namespace game
