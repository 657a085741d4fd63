// A sprite sheet: named frames drawn onto one atlas image, with its property-list
// description (format 2; frames neither trimmed nor rotated, so a frame's size is the size
// of what was drawn and the game's hit boxes can rely on it).
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct SheetFrame {
    std::string name;                    // the name the game asks for, no file extension
    int width = 0;                       // px
    int height = 0;                      // px
    std::function<void(cairo_t*)> draw;  // draws the frame with its top-left corner at (0, 0)
};

struct SheetFiles {
    std::string png;    // the atlas image
    std::string plist;  // its description
};

// Packs and draws `frames` and describes them; `textureFileName` is the atlas's file name
// as the description names it (beside the description).
SheetFiles buildSheet(const std::string& textureFileName, const std::vector<SheetFrame>& frames);

// "prefix0000", "prefix0001", ...: the names the game builds with "%04d".
std::string frameName(const std::string& prefix, int index);

}  // namespace assetgen
