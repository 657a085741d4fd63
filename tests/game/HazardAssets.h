// The sheets and images of the reserve hazards, for tests: the real ones from res/ where the
// build has made them, otherwise stand-ins of the same sizes in a temporary folder (hit boxes
// depend on the sizes, not on the pixels).
#pragma once

#include "tests/game/RunAssets.h"

#include <unistd.h>
#include <filesystem>
#include <string>

namespace hazardtest {

inline const runtest::StandInSheet hazardSheets[] = {
    {"gameui/wushi", "wushi%04d", 42, 140, 140},
    {"gameui/kulou", "kulou%04d", 23, 50, 50},
};

inline const runtest::StandInImage hazardImages[] = {
    {"gameui/item1.png", 60, 60}, {"gameui/ball.png", 80, 80},   {"gameui/line.png", 8, 200},
    {"gameui/post.png", 40, 140}, {"gameui/spear.png", 30, 160},
};

// Where the missing ones live (empty when res/ has them all): made once per process.
inline const std::string& standInFolder() {
    static runtest::StandIns standIns;
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        fs::path root =
            fs::temp_directory_path() / ("plimzo-hazard-assets-" + std::to_string(::getpid()));
        bool any = false;
        for (const auto& s : hazardSheets) {
            if (fs::exists("res/" + std::string(s.sheet) + ".plist")) continue;
            runtest::writeSheet(root, s);
            any = true;
        }
        for (const auto& i : hazardImages) {
            if (fs::exists("res/" + std::string(i.path))) continue;
            runtest::writePng(root / i.path, i.width, i.height);
            any = true;
        }
        if (!any) return std::string();
        standIns.root = root;
        return root.string() + "/";
    }();
    return folder;
}

// The run's assets, then the hazards' (stand-ins on the search list, sheets in the frame cache).
inline void loadHazardAssets() {
    runtest::loadRunAssets();
    const std::string& folder = standInFolder();
    if (!folder.empty()) engine::Assets::addSearchPath(folder);
    static bool loaded = false;
    if (loaded) return;
    for (const auto& s : hazardSheets) {
        engine::SpriteFrameCache::addSpriteFrames(std::string(s.sheet) + ".plist",
                                                  std::string(s.sheet) + ".png");
    }
    loaded = true;
}

}  // namespace hazardtest
