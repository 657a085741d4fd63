// A spike carried by a belt. Its logical position (passing, hit box, removal) stands 10 px to
// the right of where it is drawn.
#pragma once

#include "engine/core/Sprite.h"

#include <string>

namespace game {

class RunWorld;

class Spine : public engine::Sprite {
public:
    // A spike whose logical position is (x, y); the pair placement places and adds it.
    Spine(RunWorld* gameLayer, double x, double y);
    std::string className() const override { return "Spine"; }

    RunWorld* gameLayer;  // the world layer that owns the spike
    double x;             // px, logical world x
    double y;             // px, logical world y
    bool isPass = false;  // the runner has reached x: the point is scored

    // The removal test, every tick.
    void update();
    // Leaves spineThings and the world layer.
    void remove();
    // The hit box, measured from the logical position.
    engine::Rect getRect() const;

    static constexpr double drawnOffsetX = -10;  // px from the logical x to the sprite's x
};

}  // namespace game
