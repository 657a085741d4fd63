#include "game/RunState.h"

namespace game {

// A shared_ptr carries its own deleter, so the lists can be emptied here without knowing the
// entity classes.
void RunState::clearThings() {
    beltThings.clear();
    spineThings.clear();
    bulletThings.clear();
    postThings.clear();
    itemThings.clear();
    ballThings.clear();
    lineThings.clear();
    spearThings.clear();
}

RunState& runState() {
    static RunState state;
    return state;
}

}  // namespace game
