/*
 * Turns the settings in font.txt into a bitmap font: one PNG page of letters and a text descriptor
 * that tells a renderer where each letter lies. Letters are first measured on a scratch canvas,
 * since their widths decide the cells to pack, and the packed atlas decides the size of the real
 * page. Glyphs and packed rectangles then run in parallel, the same index meaning the same letter
 * in drawing and in the descriptor. Both files are written at the very end, so bad settings or a
 * failed packing leave neither behind.
 */
#include "tools/assetgen/BitmapFont.h"

#include "tools/assetgen/AssetError.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/SheetPacker.h"
#include "tools/assetgen/TextPainter.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace assetgen {

namespace {

// The initial values are no fallbacks: loadSettings overwrites them or throws when a key is
// missing. Only space may be left out, which means no.
struct FontSettings {
    std::string chars;
    bool space = false;
    double size = 42;
    int lineHeight = 48;
    double outline = 4;
    double shadow = 3;
};

// Reads one key and one value per line, skipping blank lines and those starting with #. Words
// after the value are ignored, and a repeated key keeps its last value. Values end at whitespace,
// so chars cannot hold a space; the separate space key asks for one.
FontSettings loadSettings(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw AssetError("cannot read " + file.string());
    std::map<std::string, std::string> values;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string key;
        std::string value;
        if (!(words >> key) || key[0] == '#') continue;
        const std::string where = file.filename().string() + ":" + std::to_string(lineNumber);
        // A word starting with # counts as a comment here too, so chars may contain # but not
        // begin with it.
        if (!(words >> value) || value[0] == '#')
            throw AssetError(where + ": '" + key + "' has no value");
        values[key] = value;
    }
    const std::string name = file.filename().string();
    auto need = [&](const std::string& key) {
        if (!values.count(key)) throw AssetError(name + ": '" + key + "' is missing");
        return values[key];
    };
    auto number = [&](const std::string& key) {
        const std::string text = need(key);
        try {
            return std::stod(text);
        } catch (const std::exception&) {
            throw AssetError(name + ": " + key + " '" + text + "' is not a number");
        }
    };
    FontSettings s;
    s.chars = need("chars");
    s.space = values.count("space") && values["space"] == "yes";
    s.size = number("size");
    s.lineHeight = static_cast<int>(number("lineHeight"));
    s.outline = number("outline");
    s.shadow = number("shadow");
    // Each byte becomes a glyph with its own id, so a multi-byte character would be split into
    // pieces. The cast matters where char is signed, as such bytes would compare as negative.
    for (char c : s.chars) {
        if (static_cast<unsigned char>(c) >= 0x80)
            throw AssetError(file.filename().string() + ": chars must be ASCII");
    }
    return s;
}

struct Glyph {
    char c;
    TextBox ink;
    int width = 0;    // image width, px
    int xoffset = 0;  // image left edge from the pen, px
    int xadvance = 0;
};

}  // namespace

void makeBitmapFont(const JobContext& context) {
    const Palette& pal = context.palette;
    const FontSettings s = loadSettings(context.assetsDir / "font.txt");
    // Margin on both sides of the ink, so outline and shadow stay inside the image: outline 4 and
    // shadow 3 give 8 px.
    const double pad = s.outline + s.shadow + 1;

    Canvas probe(4, 4);
    cairo_font_extents_t fe;
    selectUiFont(probe.cr(), s.size);
    cairo_font_extents(probe.cr(), &fe);
    // The digits' ink sits between the baseline and about 0.73 em above it; the line is
    // laid out so that the outline and shadow fit inside it.
    const TextBox digit = measureText(probe.cr(), "0", s.size);
    // With line height 48, digit height 30 and shadow 3 this is 39 - 1.5 = 37.5, rounded to 38: 8
    // px stay free above the digit and 10 below, where the shadow falls.
    const int base =
        static_cast<int>(std::lround((s.lineHeight + digit.height) / 2.0 - s.shadow / 2));

    // Digits share one advance, so a score does not jitter as it counts up.
    double digitWidth = 0;
    for (char c = '0'; c <= '9'; ++c)
        digitWidth = std::max(digitWidth, measureText(probe.cr(), std::string(1, c), s.size).width);
    const int digitAdvance = static_cast<int>(std::ceil(digitWidth + 2 * s.outline + 1));

    std::vector<Glyph> glyphs;
    for (char c : s.chars) {
        Glyph g;
        g.c = c;
        g.ink = measureText(probe.cr(), std::string(1, c), s.size);
        g.width = static_cast<int>(std::ceil(g.ink.width + 2 * pad));
        const bool isDigit = c >= '0' && c <= '9';
        g.xadvance =
            isDigit ? digitAdvance : static_cast<int>(std::ceil(g.ink.width + 2 * s.outline + 3));
        // Centres the image on its advance, and is negative when the image is wider. With the
        // margins above, a digit 10 px wide has a 26 px image; in a shared advance of 33 it starts
        // 3.5, rounded to 4, px after the pen.
        g.xoffset = static_cast<int>(std::lround((g.xadvance - g.width) / 2.0));
        glyphs.push_back(g);
    }

    std::vector<PackedRect> sizes;
    // Every cell is a full line tall, so all letters share one baseline offset and the descriptor
    // can give yoffset=0 throughout.
    for (const Glyph& g : glyphs) sizes.push_back({0, 0, g.width, s.lineHeight});
    const PackedAtlas atlas = packRects(sizes, 2, 1024);

    Canvas page(atlas.width, atlas.height);
    cairo_t* cr = page.cr();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const PackedRect& r = atlas.rects[i];
        const std::string text(1, g.c);
        // Ink rarely starts exactly at the pen, so its own offset is subtracted: the ink's left
        // edge lands pad px inside the cell.
        const double penX = r.x + pad - g.ink.x;
        const double baseline = r.y + base;
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        TextStyle shadow;
        shadow.size = s.size;
        shadow.fill = pal["font.outline"].withAlpha(0.55);
        shadow.outline = pal["font.outline"].withAlpha(0.55);
        shadow.outlineWidth = s.outline;
        shadow.weight = 1.5;
        // The shadow goes first, so that the face covers it where they overlap.
        drawTextAt(cr, text, penX, baseline + s.shadow, shadow);
        TextStyle face;
        face.size = s.size;
        face.fill = pal["font.fill"];
        face.outline = pal["font.outline"];
        face.outlineWidth = s.outline;
        face.weight = 1.5;
        drawTextAt(cr, text, penX, baseline, face);
        // A warm tint over the lower half of the letter, inside its outline.
        selectUiFont(cr, s.size);
        cairo_new_path(cr);
        cairo_move_to(cr, penX, baseline);
        cairo_text_path(cr, text.c_str());
        // Narrows the cell's clip to the letter shape, so the tint cannot spill onto the outline.
        // The restore below lifts both clips before the next glyph.
        cairo_clip(cr);
        setVerticalGradient(cr, baseline + g.ink.y + g.ink.height * 0.45,
                            pal["font.fill"].withAlpha(0), baseline, pal["font.fill.low"]);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    std::ostringstream fnt;
    fnt << "info face=\"Plimzo Digits\" size=" << static_cast<int>(s.size)
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
           "spacing=2,2 outline="
        << static_cast<int>(s.outline) << "\n";
    fnt << "common lineHeight=" << s.lineHeight << " base=" << base << " scaleW=" << atlas.width
        << " scaleH=" << atlas.height
        << " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    fnt << "page id=0 file=\"123.png\"\n";
    fnt << "chars count=" << glyphs.size() + (s.space ? 1 : 0) << "\n";
    if (s.space) {
        // Half a digit's advance, so 33 gives 17. The space has no image and no atlas cell, only
        // this entry, which the count above includes.
        const int spaceAdvance = static_cast<int>(std::lround(digitAdvance * 0.5));
        fnt << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=" << spaceAdvance
            << " page=0 chnl=15\n";
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const PackedRect& r = atlas.rects[i];
        fnt << "char id=" << static_cast<int>(g.c) << " x=" << r.x << " y=" << r.y
            << " width=" << r.width << " height=" << r.height << " xoffset=" << g.xoffset
            << " yoffset=0 xadvance=" << g.xadvance << " page=0 chnl=15\n";
    }
    // The page name must match the file named in the descriptor's page line.
    context.out.write("fonts/123.png", page.png());
    context.out.write("fonts/123.fnt", fnt.str());
}

}  // namespace assetgen
