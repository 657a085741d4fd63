// Sheet frames by name, for the rest of the process. Sheets are property-list descriptions
// (the "frames" dictionary: frame {{x,y},{w,h}}, offset {x,y}, rotated, sourceSize {w,h};
// the "metadata" dictionary names the texture) beside their PNG.
#pragma once

#include "engine/render/SpriteFrame.h"

#include <memory>
#include <string>

namespace engine {

class SpriteFrameCache {
public:
    // Loads every frame of a sheet. A missing or malformed file gives one console line naming
    // it and adds nothing. Returns the number of frames added.
    static int addSpriteFrames(const std::string& plistPath, const std::string& imagePath);
    // The frame, or an empty frame (and one console line naming it) when there is none.
    static std::shared_ptr<SpriteFrame> get(const std::string& name);
    static bool has(const std::string& name);
    static void clear();
};

}  // namespace engine
