// The score font: a BMFont text description whose page holds every glyph the labels show.
#include "tests/tools/GeneratedFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace plimzo::test {
namespace {

// The page starts at -1, so a default-made glyph cannot pass for one on page 0.
struct Glyph {
    int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0, page = -1;
};

struct Font {
    // Keyed by the line's first word, then by attribute name; a later line with the same first
    // word replaces the earlier one.
    std::map<std::string, std::map<std::string, std::string>> tags;  // info, common, page, chars
    std::map<int, Glyph> glyphs;
    int charLines = 0;
};

// key=value pairs of one line; quoted values keep their spaces.
std::map<std::string, std::string> pairs(const std::string& rest) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        // The key is whatever stands between the skipped blanks and the next '='; a rest without
        // '=' ends the parse.
        const size_t eq = rest.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = rest.substr(i, eq - i);
        size_t end;
        std::string value;
        if (eq + 1 < rest.size() && rest[eq + 1] == '"') {
            // For face="My Font" the search for the closing quote starts past the opening one, so
            // the blank inside stays in the value; the step after it puts the next round beyond
            // the quote.
            end = rest.find('"', eq + 2);
            value = rest.substr(eq + 2, end - eq - 2);
            ++end;
        } else {
            // In "x=12 y=3" the first value ends at the blank and gives "12"; the last has no
            // blank after it and runs to the end of the line.
            end = rest.find(' ', eq);
            if (end == std::string::npos) end = rest.size();
            value = rest.substr(eq + 1, end - eq - 1);
        }
        out[key] = value;
        i = end;
    }
    return out;
}

Font loadFont() {
    Font font;
    std::istringstream in(readBytes(resPath("fonts/123.fnt")));
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string tag = line.substr(0, space);
        auto values = pairs(space == std::string::npos ? "" : line.substr(space + 1));
        if (tag == "char") {
            // Lines are counted apart from the map, where two lines with the same id would merge
            // into one glyph and hide a wrong count.
            ++font.charLines;
            // A missing attribute comes back as an empty string, on which std::stoi throws, so an
            // incomplete line fails the test instead of reading as 0.
            Glyph g{std::stoi(values["x"]),        std::stoi(values["y"]),
                    std::stoi(values["width"]),    std::stoi(values["height"]),
                    std::stoi(values["xoffset"]),  std::stoi(values["yoffset"]),
                    std::stoi(values["xadvance"]), std::stoi(values["page"])};
            font.glyphs[std::stoi(values["id"])] = g;
        } else {
            font.tags[tag] = values;
        }
    }
    return font;
}

TEST(ScoreFont, DescribesOnePageThatExists) {
    Font font = loadFont();
    ASSERT_TRUE(font.tags.count("common"));
    auto& common = font.tags["common"];
    EXPECT_EQ(common["pages"], "1");
    const int lineHeight = std::stoi(common["lineHeight"]);
    EXPECT_GE(lineHeight, 40);
    EXPECT_LE(lineHeight, 56);
    // The base is the distance from the top of the line to the baseline, so it has to fall inside
    // the line height.
    EXPECT_LT(std::stoi(common["base"]), lineHeight);
    EXPECT_EQ(font.tags["page"]["id"], "0");
    EXPECT_EQ(font.tags["page"]["file"], "123.png");
    const Rgba page = loadImage(resPath("fonts/123.png"));
    ASSERT_FALSE(page.empty());
    // Glyph positions are in page pixels, so the size declared in the description must be that of
    // the real image.
    EXPECT_EQ(std::stoi(common["scaleW"]), page.width);
    EXPECT_EQ(std::stoi(common["scaleH"]), page.height);
    EXPECT_EQ(std::stoi(font.tags["chars"]["count"]), font.charLines);
}

TEST(ScoreFont, HasEveryGlyphOnItsPage) {
    Font font = loadFont();
    const Rgba page = loadImage(resPath("fonts/123.png"));
    ASSERT_FALSE(page.empty());
    const int digitAdvance = font.glyphs['0'].xadvance;
    for (char c : std::string("0123456789/:-+ ")) {
        ASSERT_TRUE(font.glyphs.count(c)) << "no glyph for '" << c << "'";
        const Glyph& g = font.glyphs[c];
        EXPECT_EQ(g.page, 0);
        EXPECT_GT(g.xadvance, 0) << c;
        EXPECT_LE(g.x + g.width, page.width) << c;
        EXPECT_LE(g.y + g.height, page.height) << c;
        if (c >= '0' && c <= '9') {
            // With one advance for the digits, a score keeps its width while its figures change.
            EXPECT_EQ(g.xadvance, digitAdvance) << "digits share one advance";
        }
        // A blank has an advance but no ink to look for.
        if (c == ' ') continue;
        // White letters inside a dark outline: both show in every glyph.
        int white = 0;
        int dark = 0;
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                const std::uint8_t* p = page.at(x, y);
                // Soft edge pixels are left out, as their colour says little about fill or
                // outline.
                if (p[3] < 250) continue;
                // Each comparison adds 0 or 1. The blue limit is lower, so a slightly warm white
                // such as 255, 250, 210 still counts; mid greys count as neither white nor dark.
                white += p[0] > 220 && p[1] > 220 && p[2] > 200;
                dark += p[0] < 80 && p[1] < 80 && p[2] < 80;
            }
        }
        EXPECT_GT(white, 10) << "glyph '" << c << "' has no white fill";
        EXPECT_GT(dark, 10) << "glyph '" << c << "' has no dark outline";
    }
}

}  // namespace
}  // namespace plimzo::test
