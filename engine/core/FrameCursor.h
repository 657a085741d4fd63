// The frame an animation has on show: its frames and an index into them, which the animation
// moves and its sprite reads. A frame switch writes the index and nothing else; the sprite is
// told only when it starts to follow the cursor, or when the frame's size changes.
#pragma once

#include "engine/render/SpriteFrame.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Sprite;

struct FrameCursor {
    std::vector<std::shared_ptr<SpriteFrame>> frames;  // none null while a sprite follows it
    size_t index = 0;                                  // the frame on show
    Sprite* shownBy = nullptr;  // the sprite that follows it; it clears this when it stops

    const std::shared_ptr<SpriteFrame>& frame() const { return frames[index]; }
};

}  // namespace engine
