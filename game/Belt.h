// A conveyor belt lying on the ground: a fast one throws the runner forward, a slow one
// pushes it back. It never moves; it leaves once it has fallen far enough behind the view.
#pragma once

#include "engine/core/Sprite.h"

#include <string>

namespace game {

class RunWorld;

class Belt : public engine::Sprite {
public:
    // A belt of a random kind centred at (x, y); the pair placement places and adds it.
    Belt(RunWorld* gameLayer, double x, double y);
    std::string className() const override { return "Belt"; }

    RunWorld* gameLayer;  // the world layer that owns the belt
    double x;             // px, world x of the centre
    double y;             // px, world y of the centre
    std::string dir;      // "right" for a fast belt, "left" for a slow one
    double speedX;        // px/s given to a runner in contact: 450 (fast) or -200 (slow)

    // The removal test, every 0.064 s.
    void update();
    // Leaves beltThings and the world layer.
    void remove();
    // The hit box: the drawn belt moved 40 px to the right.
    engine::Rect getRect() const;

    static constexpr double updateInterval = 0.064;  // s between removal tests
    static constexpr double fastSpeed = 450;         // px/s
    static constexpr double slowSpeed = -200;        // px/s
};

}  // namespace game
