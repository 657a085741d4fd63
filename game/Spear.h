// A bobbing spear: rises and falls between a fixed top and a random bottom, with a short rest
// at the bottom, until it has fallen behind the view.
#pragma once

#include "engine/core/Sprite.h"
#include "game/VerticalDir.h"

#include <string>

namespace game {

class RunWorld;

class Spear : public engine::Sprite {
public:
    // A spear at (x, y) with a random direction, speed and bottom; createSpear places and
    // adds it.
    Spear(RunWorld* gameLayer, double x, double y);
    std::string className() const override { return "Spear"; }

    RunWorld* gameLayer;   // the world layer that owns the spear
    double x;              // px, world x of the centre
    double y;              // px, world y of the centre
    VerticalDir dir;       // rising or falling
    double speedY;         // px/s, a whole number in 100..200
    double upValue = 180;  // px: at or above this the spear turns down
    double downValue;  // px, a whole number in 90..110: at or below it the spear turns up and rests
    bool isStop = false;  // resting at the bottom

    // Every tick: turn (and rest) at the bounds, move, removal test.
    void update();
    // Leaves spearThings and the world layer.
    void remove();
    // The full width, from the image's bottom edge to 10 px below its top.
    engine::Rect getRect() const;

    static constexpr double restTime = 0.3;  // s of the rest at the bottom
};

}  // namespace game
