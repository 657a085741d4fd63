// The pursuer: follows the runner from behind at its own slow speed, never more than 280 px
// behind, kills the runner when it catches up, and fires a skull shot every 4 s.
#pragma once

#include "engine/core/Sprite.h"

#include <string>

namespace game {

class RunWorld;

class Monster : public engine::Sprite {
public:
    // A pursuer for `gameLayer` at the logical position (170, 300). Whoever builds it adds it
    // to the layer and places its sprite.
    explicit Monster(RunWorld* gameLayer);
    std::string className() const override { return "Monster"; }

    RunWorld* gameLayer;   // the world layer that owns the pursuer
    double fixSpeed = 80;  // px/s, its own speed
    double speed = 80;     // px/s, the speed of the next step
    double x = 170;        // px, world x
    double y =
        300;  // px, world y used by the hit box and the shots (the sprite's y is not touched)

    // Every tick: step, clamp behind the runner, catch, shot timer.
    void update();
    // 100 x 100 px centred on (x, y).
    engine::Rect getRect() const;

    // s since the last shot: one timer for the whole program, shared by every pursuer and
    // never reset by a new run.
    static double shootTime;

    static constexpr double maxBehind = 280;    // px the pursuer may trail the runner
    static constexpr double shootInterval = 4;  // s of shot timer between two shots
};

}  // namespace game
