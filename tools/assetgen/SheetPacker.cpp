/*
 * Searches for a small atlas by packing the same frames into strips of growing width and keeping
 * the one of least area. Each trial starts from fresh rectangles, and the winner's are copied out
 * before the next trial overwrites them. The gap is added to every frame's size for packing and
 * taken off again when the final positions are written.
 */
#include "tools/assetgen/SheetPacker.h"

#include "tools/assetgen/AssetError.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Packs into a strip `width` wide and as tall as allowed; gives the height used, or -1.
int tryWidth(const std::vector<PackedRect>& sizes, int gap, int width, int maxSide,
             std::vector<stbrp_rect>& rects) {
    rects.assign(sizes.size(), stbrp_rect{});
    for (size_t i = 0; i < sizes.size(); ++i) {
        rects[i].id = static_cast<int>(i);
        // Each cell carries its gap on the left and top only. With gap 2, a frame 10 wide takes a
        // cell of 12; at cell x 0 the frame covers 2 to 12, and the strip's own last 2 px close
        // the right side.
        rects[i].w = sizes[i].width + gap;
        rects[i].h = sizes[i].height + gap;
    }
    // One node per pixel of width is enough for stb_rect_pack to work at full resolution, without
    // rounding widths up.
    std::vector<stbrp_node> nodes(static_cast<size_t>(width));
    stbrp_context context;
    stbrp_init_target(&context, width - gap, maxSide - gap, nodes.data(),
                      static_cast<int>(nodes.size()));
    if (!stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()))) return -1;
    int used = 0;
    for (const stbrp_rect& r : rects) used = std::max(used, r.y + r.h);
    // The lowest cell ends at its frame's bottom edge, so the gap below it is added here.
    return used + gap;
}

}  // namespace

PackedAtlas packRects(const std::vector<PackedRect>& sizes, int gap, int maxSide) {
    long area = 0;
    int widest = 0;
    for (const PackedRect& s : sizes) {
        area += static_cast<long>(s.width + gap) * (s.height + gap);
        widest = std::max(widest, s.width + 2 * gap);
    }
    // No strip narrower than the widest frame with a gap on both sides can work, and none much
    // narrower than the square root of the area gives a squarish atlas. If this already exceeds
    // maxSide, the loop never runs and the error below is thrown.
    const int start = std::max(widest, static_cast<int>(std::sqrt(static_cast<double>(area))));

    PackedAtlas best;
    long bestArea = -1;
    std::vector<stbrp_rect> rects;
    std::vector<stbrp_rect> bestRects;
    // Widths a little beyond the square root cover the good candidates; steps of 4 px keep
    // the search short.
    for (int width = start; width <= std::min(maxSide, start * 2 + 8); width += 4) {
        const int height = tryWidth(sizes, gap, width, maxSide, rects);
        if (height < 0) continue;
        const long candidate = static_cast<long>(width) * height;
        // The strict comparison keeps the narrower atlas when two areas are equal.
        if (bestArea < 0 || candidate < bestArea) {
            bestArea = candidate;
            best.width = width;
            best.height = height;
            bestRects = rects;
        }
    }
    if (bestArea < 0) {
        throw AssetError("frames do not fit an atlas of " + std::to_string(maxSide) + " px");
    }
    best.rects.resize(sizes.size());
    for (const stbrp_rect& r : bestRects) {
        // The id leads back to the input index, so the result keeps the input order however the
        // packer arranged the rectangles.
        best.rects[static_cast<size_t>(r.id)] = {r.x + gap, r.y + gap,
                                                 sizes[static_cast<size_t>(r.id)].width,
                                                 sizes[static_cast<size_t>(r.id)].height};
    }
    return best;
}

}  // namespace assetgen
