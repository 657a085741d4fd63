// A named rectangle of an image: one frame of a sprite sheet, or a whole image file.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/Image.h"

#include <memory>
#include <string>

namespace engine {

struct SpriteFrame {
    std::shared_ptr<Image> image;  // never null
    Rect rect;                     // px in the image (as packed: w/h swapped when rotated)
    bool rotated = false;          // packed 90° clockwise in the image
    Vec2 offset;                   // centre offset of the trimmed rect from the source centre
    Size sourceSize;               // the untrimmed size: a sprite's content size

    static std::shared_ptr<SpriteFrame> wholeImage(std::shared_ptr<Image> image);
};

}  // namespace engine
