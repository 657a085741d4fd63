// The named colours of the whole game, read from assets/palette.txt, so that every image
// shares one set of hues.
#pragma once

#include "tools/assetgen/Color.h"

#include <filesystem>
#include <map>
#include <string>

namespace assetgen {

class Palette {
public:
    // Lines "name #rrggbb" or "name #rrggbbaa", anything after them a remark; lines that
    // start with '#' are comments.
    // Throws AssetError naming the file and line of a malformed entry.
    static Palette load(const std::filesystem::path& file);

    // The colour, or AssetError naming the missing entry.
    Color operator[](const std::string& name) const;

private:
    std::map<std::string, Color> colors_;
    std::string source_;
};

}  // namespace assetgen
