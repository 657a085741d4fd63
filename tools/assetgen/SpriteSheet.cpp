/*
 * Turns a list of frames into one image and a matching plist. buildSheet passes the frame sizes to
 * the packer, lets each frame draw itself into its own rectangle, then has describe write the same
 * rectangles out as text. Both steps pair frames and rectangles by index, so the order of the list
 * ties a name to its picture.
 */
#include "tools/assetgen/SpriteSheet.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/SheetPacker.h"

#include <cstdio>

namespace assetgen {

namespace {

constexpr int kGap = 2;         // px around every frame
constexpr int kMaxSide = 4096;  // the largest texture every phone takes

// pair(2, 5) gives "{2,5}"; two of these inside one more pair of braces make the "{{x,y},{w,h}}"
// rectangle form used below.
std::string pair(int a, int b) {
    return "{" + std::to_string(a) + "," + std::to_string(b) + "}";
}

std::string describe(const std::string& texture, const PackedAtlas& atlas,
                     const std::vector<SheetFrame>& frames) {
    std::string x;
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    x += "<plist version=\"1.0\">\n<dict>\n";
    x += "    <key>frames</key>\n    <dict>\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        // Rectangle i has to belong to frame i: the packer must return its rectangles in the order
        // in which the sizes went in.
        const PackedRect& r = atlas.rects[i];
        const std::string size = pair(r.width, r.height);
        x += "        <key>" + frames[i].name + "</key>\n        <dict>\n";
        x += "            <key>frame</key>\n            <string>{" + pair(r.x, r.y) + "," + size +
             "}</string>\n";
        // Nothing is trimmed, so the offset is zero and the source rectangle starts at 0,0 with
        // the full frame size.
        x += "            <key>offset</key>\n            <string>{0,0}</string>\n";
        x += "            <key>rotated</key>\n            <false/>\n";
        x += "            <key>sourceColorRect</key>\n            <string>{{0,0}," + size +
             "}</string>\n";
        x += "            <key>sourceSize</key>\n            <string>" + size + "</string>\n";
        x += "        </dict>\n";
    }
    x += "    </dict>\n";
    x += "    <key>metadata</key>\n    <dict>\n";
    x += "        <key>format</key>\n        <integer>2</integer>\n";
    x += "        <key>textureFileName</key>\n        <string>" + texture + "</string>\n";
    x += "        <key>size</key>\n        <string>" + pair(atlas.width, atlas.height) +
         "</string>\n";
    x += "    </dict>\n</dict>\n</plist>\n";
    return x;
}

}  // namespace

std::string frameName(const std::string& prefix, int index) {
    char digits[16];
    // Pads with zeros to at least four digits: "loading" with index 7 becomes "loading0007".
    std::snprintf(digits, sizeof digits, "%04d", index);
    return prefix + digits;
}

SheetFiles buildSheet(const std::string& textureFileName, const std::vector<SheetFrame>& frames) {
    std::vector<PackedRect> sizes;
    sizes.reserve(frames.size());
    // Only the width and height matter here; the zeros hold the place of positions that are read
    // from the atlas later.
    for (const SheetFrame& f : frames) sizes.push_back({0, 0, f.width, f.height});
    const PackedAtlas atlas = packRects(sizes, kGap, kMaxSide);

    Canvas canvas(atlas.width, atlas.height);
    cairo_t* cr = canvas.cr();
    for (size_t i = 0; i < frames.size(); ++i) {
        const PackedRect& r = atlas.rects[i];
        cairo_save(cr);
        // The clip is set before the origin moves, because r is in atlas coordinates. It keeps a
        // stroke that overshoots its frame out of the neighbouring ones, and the restore below
        // lifts both clip and shift before the next frame.
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        cairo_translate(cr, r.x, r.y);
        frames[i].draw(cr);
        cairo_restore(cr);
    }
    return {canvas.png(), describe(textureFileName, atlas, frames)};
}

}  // namespace assetgen
