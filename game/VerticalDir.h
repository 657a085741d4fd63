// Up or down: the way a bobbing or bouncing entity (spear, item, skull shot) moves now. Held
// as an enum through every step; the trace prints its name.
#pragma once

namespace game {

enum class VerticalDir { up, down };

// "up" or "down", as the trace prints it.
constexpr const char* dirName(VerticalDir dir) {
    return dir == VerticalDir::up ? "up" : "down";
}

}  // namespace game
