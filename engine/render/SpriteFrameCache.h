// Sheet frames by name, for the rest of the process. Sheets are property-list descriptions
// (SheetDescription.h) beside their image.
#pragma once

#include "engine/render/SpriteFrame.h"

#include <memory>
#include <string>

namespace engine {

class SpriteFrameCache {
public:
    // Loads every frame of a sheet. A missing or damaged file gives one console line naming
    // it and adds nothing. Returns the number of frames added.
    static int addSpriteFrames(const std::string& plistPath, const std::string& imagePath);
    // Frames whose names start with `namePrefix` have this untrimmed size: a missing one
    // stands in at that size, so that what is laid out or hit-tested by a frame's size stays
    // where it belongs while the picture is missing.
    static void expectSize(const std::string& namePrefix, Size size);
    // The frame, or an empty stand-in when there is none (of the expected size, or 0 x 0);
    // the first request for each missing name writes one console line naming it.
    static std::shared_ptr<SpriteFrame> get(const std::string& name);
    static bool has(const std::string& name);
    static void clear();
};

}  // namespace engine
