// How an entity of a run leaves it, whatever its kind: out of its list of live entities in
// the run state, then off the world layer.
#pragma once

#include "engine/core/Sprite.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace game {

// `things` is the run state's list of `entity`'s kind. The layer keeps the entity alive
// until the current callback has returned, so the caller may still touch it.
template <class T>
void leaveRun(std::vector<std::shared_ptr<T>>& things, T& entity) {
    std::erase_if(things, [&entity](const std::shared_ptr<T>& t) { return t.get() == &entity; });
    entity.removeFromParent();
}

}  // namespace game
