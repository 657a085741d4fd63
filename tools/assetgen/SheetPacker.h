// Places frames on one atlas with stb_rect_pack, a fixed gap around each so that filtering
// never bleeds one frame into its neighbour.
#pragma once

#include <vector>

namespace assetgen {

struct PackedRect {
    int x = 0;       // left edge on the atlas, px
    int y = 0;       // top edge on the atlas, px
    int width = 0;   // px
    int height = 0;  // px
};

struct PackedAtlas {
    int width = 0;                  // atlas width, px
    int height = 0;                 // atlas height, px
    std::vector<PackedRect> rects;  // one per input size, in input order
};

// Packs rectangles of the given sizes (width, height pairs) with `gap` px before and between
// them, choosing the atlas of least area no larger than `maxSide` on either side. Throws
// AssetError when they cannot fit.
PackedAtlas packRects(const std::vector<PackedRect>& sizes, int gap, int maxSide);

}  // namespace assetgen
