// A bitmap font in the BMFont text format: a .fnt description (common lineHeight and base,
// the page images, the glyphs with their rectangles, offsets and advances, kerning pairs)
// beside its page images. Loaded once per file and kept for the process.
#pragma once

#include "engine/render/Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct BMGlyph {
    int x = 0, y = 0;           // px in the page image, top-left of the glyph
    int width = 0, height = 0;  // px
    int xoffset = 0;            // px from the pen to the glyph's left edge
    int yoffset = 0;            // px from the line's top to the glyph's top edge
    int xadvance = 0;           // px the pen moves on
    int page = 0;               // index of the page image that holds it
};

class BMFont {
public:
    // The font at an asset path, or null (and one console line naming the file and what
    // is wrong) when it is missing or malformed. A file that failed is not read again.
    static std::shared_ptr<const BMFont> get(const std::string& fntPath);
    static void clearCache();
    // Asks the image cache to decode the font's page images ahead (ImageCache::preload);
    // without a preloader it reads nothing. Problems are reported by get(), not here.
    static void preload(const std::string& fntPath);

    // Parses a description; `fntPath` names it in messages and locates its page image.
    // Gives nothing and fills `error` when the text is not a usable font.
    static std::optional<BMFont> parse(const std::string& text, const std::string& fntPath,
                                       std::string& error);

    int lineHeight() const { return lineHeight_; }
    int base() const { return base_; }
    // The page images, by page id (an image that is missing is empty, never null).
    const std::vector<std::shared_ptr<Image>>& pages() const { return pages_; }
    const BMGlyph* glyph(uint32_t codePoint) const;
    // Every glyph by code point.
    const std::map<uint32_t, BMGlyph>& glyphs() const { return glyphs_; }
    // Extra advance between two characters (usually 0).
    int kerning(uint32_t first, uint32_t second) const;

private:
    int lineHeight_ = 0;
    int base_ = 0;
    std::vector<std::shared_ptr<Image>> pages_;
    std::map<uint32_t, BMGlyph> glyphs_;
    std::map<std::pair<uint32_t, uint32_t>, int> kernings_;
};

}  // namespace engine
