// A floating item: bobs up and down between two heights ("sky" or "ground"), or drifts one
// way for any other type, until it has fallen behind the view. Nothing touches the runner.
#pragma once

#include "engine/core/Sprite.h"
#include "game/VerticalDir.h"

#include <string>

namespace game {

class RunWorld;

class Item : public engine::Sprite {
public:
    // An item at (x, y) of `type`; its step is drawn from the band of the current score.
    // createItem places and adds it.
    Item(RunWorld* gameLayer, double x, double y, std::string type);
    std::string className() const override { return "Item"; }

    RunWorld* gameLayer;     // the world layer that owns the item
    double x;                // px, world x of the centre
    double y;                // px, world y of the centre
    const std::string type;  // "sky" (500..750), "ground" (-200..0), anything else: no bounds
    VerticalDir runDir;      // rising or falling
    double speedY;           // px per tick (not per second), a whole number
    bool isStop = false;     // moveOut has begun: the update no longer moves the item

    // Every tick: move, turn at the bounds, removal test.
    void update();
    // Leaves itemThings and the world layer.
    void remove();
    // Half the image's width and its full height, centred on the item.
    engine::Rect getRect() const;
    // Sends the item 600 px off the screen over 1 s (up for "sky", down otherwise), then
    // removes it; runs also while the run is stopped.
    void moveOut();

    // The band of whole steps (px per tick) for an item built at `score`.
    struct StepBand {
        int low;   // px per tick, smallest step
        int high;  // px per tick, largest step
    };
    static StepBand stepBand(int score);

private:
    // The bounds of `type`, worked out once: the update reads them every tick.
    enum class Bounds { sky, ground, none };
    const Bounds bounds_;
};

}  // namespace game
