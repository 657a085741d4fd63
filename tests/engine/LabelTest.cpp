// System-font labels: their size, how they grow from their anchor, when they render again,
// line alignment and Chinese text.
#include "PixelCanvas.h"
#include "TestSupport.h"

#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/render/Utf8.h"

#include <SDL_ttf.h>

#include <filesystem>

using namespace engine;
using pixeltest::Canvas;

namespace {

// Tests labels in two ways: by reading the label's own image and size, and by drawing the running
// scene into a Canvas and scanning its pixels in design coordinates. The two helpers here reduce
// either picture to a leftmost and rightmost column, which the tests compare with the anchor or
// the alignment. A test that draws must add its label to `scene` first, because a Canvas renders
// in its constructor and shows later changes only if a new one is made. The last test switches the
// fonts through static SystemFont calls, so it has to put them back before it ends.
class LabelTest : public pixeltest::SceneTest {
protected:
    // The leftmost and rightmost lit columns (design px) in the band y0..y1.
    static std::pair<double, double> litSpan(const Canvas& canvas, double y0, double y1) {
        // The ends start crossed, so a band with nothing lit returns first > second; callers check
        // for that before they compare edges.
        double left = 1e9, right = -1e9;
        for (double y = y0; y < y1; y += 1) {
            // Columns are sampled at their middles, one design unit apart, which is one pixel at
            // the canvas's default width of 1136.
            for (double x = 0.5; x < 1136; x += 1) {
                if (canvas.lit(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return {left, right};
    }
    // Columns of the image whose pixels are not all transparent, in the rows y0..y1.
    static std::pair<int, int> opaqueColumns(const Image& image, int y0, int y1) {
        // Starts crossed here too: an empty band gives {width, -1}, while a single opaque column
        // gives two equal ends and still counts as found.
        int left = image.width(), right = -1;
        for (int y = y0; y < y1 && y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The threshold of 64 out of 255 keeps faint smoothed edges from widening the
                // span.
                if (pixeltest::pixelOf(image.surface(), x, y).a > 64) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return {left, right};
    }
};

TEST_F(LabelTest, ContentSizeIsTheRenderedTextAndTheAnchorIsTheCentre) {
    auto label = std::make_shared<Label>("Plimzo", "Sans", 30);
    ASSERT_NE(label->image(), nullptr);
    EXPECT_GT(label->getContentSize().width, 30);
    EXPECT_EQ(label->getContentSize().width, label->image()->width());
    EXPECT_EQ(label->getContentSize().height, label->image()->height());
    EXPECT_EQ(label->getAnchorPoint(), (Vec2{0.5, 0.5}));
    auto bigger = std::make_shared<Label>("Plimzo", "Sans", 60);
    // Twice the font size should give about twice the height; 1.6 leaves room for the rounding of
    // font metrics.
    EXPECT_GT(bigger->getContentSize().height, label->getContentSize().height * 1.6);
}

TEST_F(LabelTest, ALabelGrowsFromItsAnchor) {
    struct Case {
        double anchorX;
        const char* stays;  // which edge stays put as the text grows
    };
    for (const Case& c : {Case{0, "left"}, Case{1, "right"}, Case{0.5, "centre"}}) {
        SCOPED_TRACE(c.stays);
        // The Canvas draws the whole scene, so the previous case's label would add its own columns
        // to the span.
        scene->removeAllChildren();
        auto label = std::make_shared<Label>("11", "Sans", 40);
        label->setAnchorPoint({c.anchorX, 0.5});
        label->setPosition(568, 320);
        scene->addChild(label);
        double shortWidth = label->getContentSize().width;
        // The temporary Canvas is drawn, scanned and freed in this one statement, so it holds the
        // short text as it was before setString. The band 300..340 lies around the label's centre
        // at y 320.
        auto before = litSpan(Canvas(std::string("grow-short-") + c.stays), 300, 340);
        label->setString("11111111");
        // Eight digits against two should be about four times as wide; asking for three leaves
        // slack. The moving edge below likewise travels about three short widths and is asked for
        // two.
        EXPECT_GT(label->getContentSize().width, 3 * shortWidth);
        auto after = litSpan(Canvas(std::string("grow-long-") + c.stays), 300, 340);
        ASSERT_LT(before.first, before.second);
        if (c.anchorX == 0) {
            EXPECT_NEAR(after.first, before.first, 1.5);
            EXPECT_GT(after.second, before.second + 2 * shortWidth);
            EXPECT_GE(after.first, 568 - 1);
        } else if (c.anchorX == 1) {
            EXPECT_NEAR(after.second, before.second, 1.5);
            EXPECT_LT(after.first, before.first - 2 * shortWidth);
            EXPECT_LE(after.second, 568 + 1);
        } else {
            // With a centred anchor both edges move, so the midpoint is compared instead. It may
            // lie up to 4 px from 568, as the lit pixels need not be centred in the text's box.
            EXPECT_NEAR((after.first + after.second) / 2, (before.first + before.second) / 2, 2);
            EXPECT_NEAR((after.first + after.second) / 2, 568, 4);
        }
    }
}

TEST_F(LabelTest, TheTextIsRenderedAgainOnlyWhenItChanges) {
    auto label = std::make_shared<Label>("7", "Sans", 30);
    EXPECT_EQ(label->renderCount(), 1);
    label->setString("7");
    EXPECT_EQ(label->renderCount(), 1);
    // Colour, opacity and position must take effect at drawing time, without a new text image, so
    // the count stays at 1.
    label->setColor({255, 0, 0});
    label->setOpacity(100);
    label->setPosition(10, 10);
    EXPECT_EQ(label->renderCount(), 1);
    label->setString("77");
    EXPECT_EQ(label->renderCount(), 2);
    EXPECT_EQ(label->getString(), "77");
    double height = label->getContentSize().height;
    // Setting the size it already has counts as no change, just like setting the same string.
    label->setFontSize(30);
    EXPECT_EQ(label->renderCount(), 2);
    label->setFontSize(45);
    EXPECT_EQ(label->renderCount(), 3);
    EXPECT_GT(label->getContentSize().height, height);
}

TEST_F(LabelTest, ColourAndOpacityTintTheText) {
    auto label = std::make_shared<Label>("MMMM", "Sans", 80, Color3B{255, 0, 0});
    label->setPosition(568, 320);
    scene->addChild(label);
    // Finds the pixel with the largest channel sum. In letters this big that is the inside of a
    // stroke, where the tint shows at full strength, and not a smoothed edge.
    auto brightest = [](const Canvas& canvas) {
        Color4B best{0, 0, 0, 0};
        for (double x = 400; x < 736; x += 1) {
            for (double y = 290; y < 350; y += 1) {
                Color4B c = canvas.at(x, y);
                if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
            }
        }
        return best;
    };
    Color4B red = brightest(Canvas("label-red"));
    EXPECT_GT(red.r, 240);
    EXPECT_LT(red.g, 10);
    label->setColor({0, 255, 0});
    label->setOpacity(128);
    Color4B green = brightest(Canvas("label-green-half"));
    // Almost no red may remain, so the new colour replaces the old one and does not mix with it.
    // Full green at opacity 128 over black gives 255 * 128 / 255 = 128, with 3 for rounding.
    EXPECT_LT(green.r, 10);
    EXPECT_NEAR(green.g, 128, 3);
}

TEST_F(LabelTest, LinesAreAlignedWithinTheWidest) {
    // The second line sets the image's width, so the place of the narrow "i" in the first line
    // shows the alignment.
    const std::string text = "i\nwide wide wide";
    struct Case {
        TextAlign align;
        const char* name;
    };
    for (const Case& c : {Case{TextAlign::Left, "left"}, Case{TextAlign::Center, "centre"},
                          Case{TextAlign::Right, "right"}}) {
        SCOPED_TRACE(c.name);
        Label label(text, "Sans", 30, {}, c.align);
        const Image& image = *label.image();
        int lineHeight = SystemFont::lineHeight("Sans", 30);
        ASSERT_GT(lineHeight, 0);
        EXPECT_GE(image.height(), 2 * lineHeight - 2);
        // Only the first line's rows are read; the second line fills the width and would hide
        // where the "i" stands.
        auto first = opaqueColumns(image, 0, lineHeight);
        ASSERT_LE(first.first, first.second);
        int middle = (first.first + first.second) / 2;
        if (c.align == TextAlign::Left) {
            EXPECT_LT(first.second, image.width() / 4);
        } else if (c.align == TextAlign::Right) {
            EXPECT_GT(first.first, image.width() * 3 / 4);
        } else {
            EXPECT_NEAR(middle, image.width() / 2, 4);
        }
    }
}

TEST_F(LabelTest, ChineseTextRendersInAFontThatHasItsCharacters) {
    const std::string text = "正在拼命加载中..";
    auto label = std::make_shared<Label>(text, "Marker Felt", 30);
    EXPECT_GT(label->getContentSize().width, 8 * 20);
    const Image& image = *label->image();
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            opaque += pixeltest::pixelOf(image.surface(), x, y).a > 128;
    }
    EXPECT_GT(opaque, 200);

    // The chosen face really has every character (no empty boxes in its place).
    SystemFont::Face face = SystemFont::faceFor("Marker Felt", text);
    ASSERT_FALSE(face.file.empty());
    // This test does not start SDL_ttf itself: it relies on the label code above having done so,
    // and opening a font needs it.
    ASSERT_TRUE(TTF_WasInit());
    // The index picks one face of a collection file, so the check reads the same face that faceFor
    // chose.
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), 30, face.index);
    ASSERT_NE(font, nullptr);
    for (uint32_t cp : decodeUtf8(text))
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << cp;
    TTF_CloseFont(font);
}

TEST_F(LabelTest, AnEmptyLabelDrawsNothingAndStandsOneLineHigh) {
    auto label = std::make_shared<Label>("", "Sans", 30);
    label->setPosition(568, 320);
    scene->addChild(label);
    EXPECT_EQ(label->getContentSize().width, 0);
    EXPECT_EQ(label->getContentSize().height, SystemFont::lineHeight("Sans", 30));
    Canvas canvas("label-empty");
    // The label is the only node in the scene, so a single quad drawn for it would show in this
    // count.
    EXPECT_EQ(canvas.batches(), 0);
    label->setString("x");
    EXPECT_GT(label->getContentSize().width, 0);
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0);
}

// A text whose surface would pass the size limit is not drawn at all (no surface is made for
// it), with one line; a text within it is drawn as always, and the label recovers when its
// text shrinks again.
TEST_F(LabelTest, ATextTooLargeToDrawIsRefusedWithOneLine) {
    // Stands before the labels because a refusal is reported while a label is being constructed.
    testsupport::ConsoleCapture console;
    std::string manyLines;
    for (int i = 0; i < 400; ++i) manyLines += "line\n";
    struct Case {
        std::string name, text;
        bool drawn;
    } cases[] = {
        {"a short name", "WWWWWWWW", true},
        {"a wide line", std::string(20000, 'W'), false},
        {"half a megabyte", std::string(500000, 'x'), false},
        {"tall", manyLines, false},
        {"wide and within", std::string(150, 'x'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of one line below belongs to this label alone.
        console.lines.clear();
        auto label = std::make_shared<Label>(c.text, "Sans", 30);
        if (c.drawn) {
            EXPECT_GT(label->image()->width(), 0);
            EXPECT_TRUE(console.lines.empty());
            continue;
        }
        // A refused label still has an Image object, but one of zero width that holds no pixels.
        EXPECT_EQ(label->image()->width(), 0);
        EXPECT_FALSE(label->image()->holdsPixels());
        EXPECT_EQ(label->getContentSize().width, 0);
        // One line high even for the text of 400 lines: a refused label takes the size of an empty
        // one.
        EXPECT_EQ(label->getContentSize().height, SystemFont::lineHeight("Sans", 30));
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_NE(console.lines[0].find("label not drawn"), std::string::npos);
        // The message must stay short, so it cannot repeat a text of 500000 characters in full.
        EXPECT_LT(console.lines[0].size(), 200u);
        label->setString("ok");
        EXPECT_GT(label->image()->width(), 0);
    }
}

// Names mix scripts and emoji that no single font has: every character still draws, within
// the line's height, and emoji keep their colours whatever the label's tint.
TEST_F(LabelTest, EveryCharacterOfANameDrawsAGlyphWithinTheLine) {
    struct Case {
        const char* name;
        std::string text;
        int glyphs;      // separate glyphs expected, left to right
        bool emojiLast;  // the last glyph is a colour emoji
        bool emojiOnly;
    };
    const Case cases[] = {
        {"emoji", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3, true, true},
        {"mixed", "\xE6\x9D\x8ELee\xF0\x9F\x98\x80", 5, true, false},
        // Code points of a private plane: no font has them, the first one draws its box.
        {"uncovered", "\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD", 2, false, false},
    };
    const int lineHeight = SystemFont::lineHeight("Sans", 30);
    ASSERT_GT(lineHeight, 0);
    // A blue tint: a yellow pixel can only be an emoji's own colour.
    auto yellow = [](Color4B c) { return c.r > 150 && c.g > 100 && c.b < 90; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        auto label = std::make_shared<Label>(c.text, "Sans", 30, Color3B{0, 0, 255});
        label->setPosition(568, 320);
        scene->addChild(label);
        EXPECT_LE(label->getContentSize().height, lineHeight + 4);
        Canvas canvas(std::string("label-name-") + c.name);
        // Lit columns grouped into glyphs; the rows they cover.
        std::vector<std::pair<double, double>> groups;
        double top = 1e9, bottom = -1e9, firstYellow = 1e9;
        int yellowPixels = 0;
        // The window reaches well past the line above and below, so a glyph that spills out is
        // measured and not cut off. Columns form the outer loop so that groups are found from left
        // to right.
        for (double x = 300.5; x < 836; x += 1) {
            bool any = false;
            for (double y = 250.5; y < 390; y += 1) {
                if (!canvas.lit(x, y)) continue;
                any = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                if (yellow(canvas.at(x, y))) {
                    ++yellowPixels;
                    firstYellow = std::min(firstYellow, x);
                }
            }
            if (!any) continue;
            // A column next to the last group's end extends it; a gap starts a new group. Lit
            // columns 500.5, 501.5 and 503.5 give {500.5, 501.5} and {503.5, 503.5}.
            if (!groups.empty() && groups.back().second >= x - 1) {
                groups.back().second = x;
            } else {
                groups.push_back({x, x});
            }
        }
        // At least, not exactly: one glyph may have parts with a dark column between them.
        EXPECT_GE(static_cast<int>(groups.size()), c.glyphs);
        ASSERT_LT(top, bottom);
        EXPECT_GE(bottom - top, lineHeight * 0.4);
        EXPECT_LE(bottom - top, lineHeight + 2);
        if (c.emojiLast) {
            EXPECT_GT(yellowPixels, 50);
            if (!c.emojiOnly && !groups.empty()) {
                // Yellow must begin to the right of the first glyph, so the text before the emoji
                // keeps the label's tint. Without any yellow, firstYellow would stay at 1e9 and
                // pass here, but the pixel count above would fail.
                EXPECT_GT(firstYellow, groups.front().second);
            }
        } else {
            EXPECT_EQ(yellowPixels, 0);
        }
    }
}

}  // namespace

// A program that ships its own fonts (the browser, the phones) sets every family in the first
// of them that has all of a text's characters, without asking fontconfig.
TEST_F(LabelTest, ShippedFontsServeEveryFamilyInTheirOrder) {
    const std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    // Skipping happens before the fonts are switched, so there is nothing to put back.
    if (!std::filesystem::exists(latin) || !std::filesystem::exists(cjk))
        GTEST_SKIP() << "needs " << latin << " and " << cjk;
    SystemFont::useShippedFonts({{latin, 0}, {cjk, 0}});
    struct Case {
        const char* family;
        const char* text;
        const std::string& file;
    } cases[] = {
        {"Marker Felt", "Score 12", latin},  // a family no shipped font is named
        {"Sans", "", latin},
        {"Marker Felt", "正在拼命加载中..", cjk},  // the first font lacks the characters
        {"Arial", "最高分 12", cjk},
    };
    // One face serves a whole text: "最高分 12" goes to the second font, digits included. An empty
    // text lacks no character, so the first font takes it.
    for (const Case& c : cases) {
        EXPECT_EQ(SystemFont::faceFor(c.family, c.text).file, c.file) << c.family << " " << c.text;
    }
    auto label = std::make_shared<Label>("正在", "Marker Felt", 30);
    EXPECT_GT(label->getContentSize().width, 2 * 20);
    // An empty list ends the use of shipped fonts, and clearing the cache keeps faces chosen under
    // them from reaching later tests. The checks since the switch are EXPECTs, so a failed one
    // still gets here.
    SystemFont::useShippedFonts({});
    SystemFont::clearCache();
    EXPECT_NE(SystemFont::faceFor("Sans", "x").file, "");
}
