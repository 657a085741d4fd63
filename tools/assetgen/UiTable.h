// The interface images listed in assets/ui.txt: what to draw, how big, with which words.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct UiEntry {
    std::string file;                           // path under res/
    std::string kind;                           // button, round, panel, ...
    int width = 0;                              // px
    int height = 0;                             // px
    std::map<std::string, std::string> values;  // key=value settings
    std::string where;                          // "assets/ui.txt:12", for messages

    // The setting, or `fallback` when the line has none.
    std::string get(const std::string& key, const std::string& fallback = "") const;
};

// Reads the table. A malformed line throws AssetError naming the file and line.
std::vector<UiEntry> loadUiTable(const std::filesystem::path& file);

}  // namespace assetgen
