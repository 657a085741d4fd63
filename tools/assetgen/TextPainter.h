// Words drawn into images with a CJK-capable face (WenQuanYi Micro Hei through cairo-ft):
// a fill, an outline around it, and some extra weight for a bold look, since the face has
// one weight only.
#pragma once

#include "tools/assetgen/Color.h"

#include <cairo.h>

#include <string>

namespace assetgen {

struct TextStyle {
    double size = 32;           // em size, px
    Color fill{1, 1, 1, 1};     // letter colour
    Color outline{0, 0, 0, 0};  // outline colour; transparent for none
    double outlineWidth = 0;    // px outside the letters
    double weight = 1.0;        // px of extra stroke on the letters themselves (boldness)
};

struct TextBox {
    double x = 0;        // ink left edge from the origin, px
    double y = 0;        // ink top edge from the baseline, px (negative: above it)
    double width = 0;    // ink width, px
    double height = 0;   // ink height, px
    double advance = 0;  // pen advance, px
};

// The path to the font file; AssetError when it is not installed.
const char* uiFontFile();

// Selects the face at `size` on `cr`, with fixed rendering options so that every machine
// draws the same pixels.
void selectUiFont(cairo_t* cr, double size);

// The ink box of `text` at `size`, without the outline.
TextBox measureText(cairo_t* cr, const std::string& text, double size);

// Draws `text` with the middle of its ink box at (cx, cy).
void drawTextCentred(cairo_t* cr, const std::string& text, double cx, double cy,
                     const TextStyle& style);

// Draws `text` with its pen starting at (x, baseline).
void drawTextAt(cairo_t* cr, const std::string& text, double x, double baseline,
                const TextStyle& style);

}  // namespace assetgen
