// A sprite sheet's description: the property-list XML beside the sheet's image. The "frames"
// dictionary holds one dictionary a frame: frame {{x,y},{w,h}}, offset {x,y}, rotated,
// sourceSize {w,h} (the older names textureRect, spriteOffset, textureRotated and
// spriteSourceSize are read too).
#pragma once

#include "engine/core/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct SheetFrame {
    std::string name;  // the frame's name in the cache
    Rect rect;         // px in the image (as packed: w/h swapped when rotated)
    bool rotated = false;
    Vec2 offset;      // centre offset of the trimmed rect from the source centre
    Size sourceSize;  // the untrimmed size
};

class SheetDescription {
public:
    // Every frame of a description. A description that is not valid XML, has no frames
    // dictionary, or holds a number that does not read as one gives nothing and a short
    // reason in `error` ("is not valid XML", "has no frames", "is damaged (...)"). A frame without
    // any rectangle is skipped and named in `skipped`.
    static std::optional<std::vector<SheetFrame>> parse(const std::string& text, std::string& error,
                                                        std::vector<std::string>& skipped);
};

}  // namespace engine
