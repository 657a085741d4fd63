// One unit of generation (a sheet, a group of images, a sound) and what it may use.
#pragma once

#include "tools/assetgen/OutputFolder.h"
#include "tools/assetgen/Palette.h"

#include <filesystem>
#include <functional>
#include <string>

namespace assetgen {

struct JobContext {
    const Palette& palette;           // the game's colours
    OutputFolder& out;                // res/
    std::filesystem::path assetsDir;  // assets/, the sources
};

struct Job {
    std::string name;                            // shown when it fails; selects it for --only
    std::function<void(const JobContext&)> run;  // writes its files; throws AssetError
};

}  // namespace assetgen
