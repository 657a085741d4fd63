// Bitmap-font labels: layout from the .fnt description, glyph pixels from the page image,
// and bad font files.
#include "PixelCanvas.h"
#include "TestSupport.h"

#include "engine/core/Assets.h"
#include "engine/core/LabelBMFont.h"
#include "engine/core/Layer.h"
#include "engine/render/BMFont.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using pixeltest::Canvas;
using pixeltest::near;

namespace {

// '1' is white 8x16, '2' red 10x12, space has no pixels; a kerning pair pulls "12" together.
const char* kFont =
    R"(info face="Fixture" size=16 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1
common lineHeight=20 base=16 scaleW=32 scaleH=32 pages=1 packed=0
page id=0 file="fixture.png"
chars count=3
char id=49   x=0     y=0     width=8     height=16    xoffset=1     yoffset=2     xadvance=10    page=0  chnl=15
char id=50   x=8     y=0     width=10    height=12    xoffset=0     yoffset=6     xadvance=12    page=0  chnl=15
char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0     xadvance=5     page=0  chnl=15
kernings count=1
kerning first=49 second=50 amount=-2
)";

// Builds a small font on disk for each test: the page image is painted to match the rectangles in
// kFont, so a change to one needs the same change in the other. Tests add their labels to `scene`
// and look at the result through a Canvas.
class LabelBMFontTest : public testsupport::EngineTest {
protected:
    std::filesystem::path dir;
    std::shared_ptr<Scene> scene;
    void SetUp() override {
        EngineTest::SetUp();
        // Fonts and images are cached by name across tests, and every test here writes the same
        // fixture names, so both caches have to be emptied before the files are made.
        BMFont::clearCache();
        ImageCache::clear();
        dir = testsupport::makeAssetFolder("bmfont");
        // The page starts fully transparent and measures 32 x 32, as scaleW and scaleH declare.
        // Any pixel outside the two painted glyphs therefore shows nothing if it is drawn by
        // mistake.
        auto page = pixeltest::solidImage(32, 32, {0, 0, 0, 0});
        pixeltest::paint(*page, 0, 0, 8, 16, {255, 255, 255, 255});
        pixeltest::paint(*page, 8, 0, 10, 12, {255, 0, 0, 255});
        IMG_SavePNG(page->surface(), (dir / "fixture.png").c_str());
        write("fixture.fnt", kFont);
        scene = pixeltest::runEmptyScene();
    }
    void TearDown() override {
        BMFont::clearCache();
        ImageCache::clear();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is complete
    // on disk before a label asks for it. A file of the same name is replaced.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
};

// Width is the sum of xadvance plus kerning; glyph widths and offsets do not enter into it. In
// "1x2" the unknown x also leaves the pair around it intact, so the -2 still applies: 10 - 2 + 12
// = 20. An empty text keeps the line height of 20 with a width of 0.
TEST_F(LabelBMFontTest, ContentSizeIsTheAdvancesByTheLineHeight) {
    struct Case {
        const char* text;
        double width;
        // Counts quads, not characters, which is why " 1" expects 1.
        size_t glyphs;
    };
    const Case cases[] = {
        {"1", 10, 1},
        {"12", 10 - 2 + 12, 2},   // kerned
        {"21", 12 + 10, 2},       // no pair that way round
        {" 1", 5 + 10, 1},        // a space advances but has no quad
        {"1x2", 10 - 2 + 12, 2},  // a character the font lacks is skipped
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LabelBMFont label(c.text, "fixture.fnt");
        EXPECT_EQ(label.getContentSize(), (Size{c.width, 20}));
        EXPECT_EQ(label.glyphCount(), c.glyphs);
        EXPECT_EQ(label.getAnchorPoint(), (Vec2{0.5, 0.5}));
    }
}

// layoutCount() makes the work visible: the constructor accounts for the first layout, the same
// text adds none, and a different text adds one.
TEST_F(LabelBMFontTest, SetStringLaysOutOnlyWhenTheTextChanges) {
    LabelBMFont label("1", "fixture.fnt");
    EXPECT_EQ(label.layoutCount(), 1);
    label.setString("1");
    EXPECT_EQ(label.layoutCount(), 1);
    label.setString("11");
    EXPECT_EQ(label.layoutCount(), 2);
    EXPECT_EQ(label.getString(), "11");
    // Two advances of 10; the font has no kerning for 1 followed by 1.
    EXPECT_EQ(label.getContentSize().width, 20);
}

TEST_F(LabelBMFontTest, GlyphsDrawFromThePageAtTheirOffsetsInOneBatch) {
    auto label = std::make_shared<LabelBMFont>("12", "fixture.fnt");
    // With the anchor at the bottom left, the label's own coordinates are simply offset by 100,
    // and its top lies at 120.
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    scene->addChild(label);
    Canvas canvas("bmfont");
    // '1': x 101..109 (xoffset 1), y 102..118 (20 high line, yoffset 2 from its top).
    EXPECT_TRUE(near(canvas.at(105, 110), {255, 255, 255, 255}));
    // The probes sit half a pixel to either side of an edge, so a glyph shifted by one pixel
    // fails. This one is just inside the top left corner of '1'; the next three are just outside
    // its left, top and bottom edges.
    EXPECT_TRUE(canvas.lit(101.5, 117.5));
    EXPECT_FALSE(canvas.lit(100.5, 110));
    EXPECT_FALSE(canvas.lit(105, 118.5));
    EXPECT_FALSE(canvas.lit(105, 101.5));
    // '2': pen at 10 - 2, so x 108..118, y 102..114.
    EXPECT_TRUE(near(canvas.at(115, 108), {255, 0, 0, 255}));
    EXPECT_FALSE(canvas.lit(115, 114.5));
    // Also proves the kerning: without the -2 the pen would be at 10, '2' would cover x 110..120,
    // and this point would be lit.
    EXPECT_FALSE(canvas.lit(118.5, 108));
    // Both glyphs come from the same page image, so they can share one draw.
    EXPECT_EQ(canvas.batches(), 1);
}

// White glyph pixels take the label's colour, (0, 255, 0), and opacity 128 then blends it over
// black: 255 * 128 / 255 = 128 green. At scale 4 about its centre the glyph covers x 84..116 and y
// 68..132, so the point read is far from any edge.
TEST_F(LabelBMFontTest, ColourAndOpacityTintTheGlyphs) {
    auto label = std::make_shared<LabelBMFont>("1", "fixture.fnt");
    label->setPosition(100, 100);
    label->setScale(4);
    label->setColor({0, 255, 0});
    label->setOpacity(128);
    scene->addChild(label);
    Canvas canvas("bmfont-tint");
    EXPECT_TRUE(near(canvas.at(100, 100), {0, 128, 0, 255}));
}

TEST_F(LabelBMFontTest, ABadFontGivesOneLineNamingItAndAnEmptyLabel) {
    struct Case {
        const char* file;
        const char* text;  // null: the file is not there at all
    };
    // Each row spoils one thing. In hugex.fnt, 2147483000 + 2000 passes the largest 32-bit int,
    // 2147483647; 4294967295 lies beyond the last Unicode code point, 0x10FFFF; farpage.fnt names
    // page 3 where only page 0 is declared. The path in innerupdir.fnt begins with a plain folder
    // yet still climbs above its start, so looking at the first characters of a path is not
    // enough.
    const Case cases[] = {
        {"absent.fnt", nullptr},
        {"nocommon.fnt",
         "info face=x\npage id=0 file=\"fixture.png\"\nchar id=49 x=0 y=0 width=8 height=16 "
         "xoffset=0 yoffset=0 xadvance=9\n"},
        {"badheight.fnt", "common lineHeight=tall base=16\npage id=0 file=\"fixture.png\"\n"},
        {"shortchar.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"fixture.png\"\nchar id=49 x=0 y=0 "
         "width=8\n"},
        {"nopage.fnt",
         "common lineHeight=20 base=16\nchar id=49 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 "
         "xadvance=9\n"},
        {"farpage.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"fixture.png\"\nchar id=49 x=0 y=0 width=8 "
         "height=16 xoffset=0 yoffset=0 xadvance=9 page=3\n"},
        // Numbers whose sums overflow, or that no page image can hold.
        {"hugex.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"fixture.png\"\nchar id=49 x=2147483000 "
         "y=0 width=2000 height=16 xoffset=0 yoffset=0 xadvance=9\n"},
        {"negativewidth.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"fixture.png\"\nchar id=49 x=0 y=0 "
         "width=-8 height=16 xoffset=0 yoffset=0 xadvance=9\n"},
        {"hugeadvance.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"fixture.png\"\nchar id=49 x=0 y=0 "
         "width=8 height=16 xoffset=0 yoffset=0 xadvance=2147483647\n"},
        {"hugekerning.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"fixture.png\"\nchar id=49 x=0 y=0 "
         "width=8 height=16 xoffset=0 yoffset=0 xadvance=9\nkerning first=49 second=49 "
         "amount=-2147483648\n"},
        {"notacodepoint.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"fixture.png\"\nchar id=4294967295 x=0 "
         "y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=9\n"},
        // Page files that would be read from outside the asset folders.
        {"updir.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"../outside/fixture.png\"\nchar id=49 x=0 "
         "y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=9\n"},
        {"absolute.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"/etc/fixture.png\"\nchar id=49 x=0 y=0 "
         "width=8 height=16 xoffset=0 yoffset=0 xadvance=9\n"},
        {"innerupdir.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"a/../../fixture.png\"\nchar id=49 x=0 "
         "y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.text) write(c.file, c.text);
        // Made anew for each font and kept to the end of the case, so the single line allowed
        // covers both labels, the text change and the drawing.
        testsupport::ConsoleCapture console;
        // Two 1s, because the bad kerning entry is for the pair 49, 49 and an advance has to be
        // added twice to overflow.
        auto label = std::make_shared<LabelBMFont>("11", c.file);
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_NE(console.lines[0].find(c.file), std::string::npos) << console.lines[0];
        // Without a font there is no line height either, unlike an empty text in a good font,
        // which is still 20 high.
        EXPECT_EQ(label->getContentSize(), (Size{0, 0}));
        EXPECT_EQ(label->glyphCount(), 0u);
        // A label whose font failed must still accept new text and be drawn. Labels of earlier
        // cases stay in the scene, so zero batches holds for all of them together.
        label->setString("1");
        scene->addChild(label);
        Canvas canvas("bmfont-bad");
        EXPECT_EQ(canvas.batches(), 0);
        // The file is not read again for the next label.
        LabelBMFont again("1", c.file);
        // The failure itself is remembered: a second label for the same file adds no second line.
        EXPECT_EQ(console.lines.size(), 1u);
    }
}

TEST_F(LabelBMFontTest, TheGamesDigitFontHasEveryDigit) {
    if (!Assets::resolve("fonts/123.fnt")) GTEST_SKIP() << "res/fonts is not generated yet";
    testsupport::ConsoleCapture console;
    auto font = BMFont::get("fonts/123.fnt");
    // Has to stop the test here, since the font is dereferenced below.
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(console.lines.empty());
    LabelBMFont label("0123456789", "fonts/123.fnt");
    // Characters missing from a font are skipped, so ten quads for ten digits means that none is
    // absent.
    EXPECT_EQ(label.glyphCount(), 10u);
    EXPECT_EQ(label.getContentSize().height, font->lineHeight());
    EXPECT_GT(label.getContentSize().width, 0);
}

}  // namespace
