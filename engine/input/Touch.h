// Touches in design coordinates, and the back key.
#pragma once

#include "engine/core/Geometry.h"

#include <functional>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int id = 0;     // the finger; the mouse is touch 0
    Vec2 location;  // design px, world coordinates
};

// Returns whether a Began is claimed; ignored for the other phases.
using SingleTouchHandler = std::function<bool(TouchPhase, const Touch&)>;
using MultiTouchHandler = std::function<bool(TouchPhase, const std::vector<Touch>&)>;
// A mouse wheel turned over the node: `notches` > 0 away from the user (towards the top of
// a list), fractions for smooth wheels and touchpads. Returning true takes the event.
using ScrollHandler = std::function<bool(Vec2 worldPoint, double notches)>;

// Back: Android back, Escape on the desktop. Space: the desktop's tap key during a run.
enum class Key { Back, Space };
enum class KeyPhase { Pressed, Released };
using KeyHandler = std::function<void(Key, KeyPhase)>;

const char* toString(TouchPhase phase);

}  // namespace engine
