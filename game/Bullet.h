// A skull shot of the pursuer: flies forward a little faster than the runner in two low
// bounces, growing until its first bounce, and leaves at its second.
#pragma once

#include "engine/core/Sprite.h"
#include "game/VerticalDir.h"

#include <string>

namespace game {

class RunWorld;

class Bullet : public engine::Sprite {
public:
    // A shot fired from (x, y); the pursuer places and adds it.
    Bullet(RunWorld* gameLayer, double x, double y);
    std::string className() const override { return "Bullet"; }

    RunWorld* gameLayer;                  // the world layer that owns the shot
    double x;                             // px, world x of the centre
    double y;                             // px, world y of the centre
    double speedX;                        // px/s forward: the runner's speed + 50
    double speedY = 200;                  // px/s vertical
    VerticalDir dir = VerticalDir::down;  // falling or rising
    int time = 0;                         // bounces so far
    double scale = 1;  // the sprite's scale; grows by 0.02 a tick until the first bounce

    // Every tick: speed from the runner, move, grow, bounce (and leave at the second).
    void update();
    // Leaves bulletThings and the world layer.
    void remove();
    // The unscaled image's box centred on the shot: it does not grow with the sprite.
    engine::Rect getRect() const;

    static constexpr double lead = 50;       // px/s faster than the runner
    static constexpr double floorY = 200;    // px: a falling shot bounces at or below this
    static constexpr double ceilingY = 250;  // px: a rising shot turns down at or above this
};

}  // namespace game
