// The eleven sprite sheets: every frame the game asks for, in the sizes its rules rely on.
#include "tests/tools/GeneratedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace plimzo::test {
namespace {

struct SheetCase {
    const char* name;  // gameui/NAME.plist and .png, frames "NAME%04d"
    int count;
    int width;    // exact frame width, or 0 for any
    int height;   // exact frame height, or 0 for any
    int minSide;  // each side at least this (for the "about" sizes)
    int maxSide;  // and at most this
};
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

// Runner frames are 130 px wide: the hit box runs from 45 to 85 px of the frame. Belts are
// 400 x 40: their spike stands 190 px right of the centre, at the far end.
const SheetCase kSheets[] = {
    {"yidianqianpao", 23, 130, 150, 100, 180},
    {"yidianshache", 24, 130, 150, 100, 180},
    {"yidianqianchong", 15, 130, 150, 100, 180},
    {"wushi", 42, 0, 0, 110, 170},
    {"kulou", 23, 0, 0, 36, 70},
    {"xue", 4, 0, 0, 40, 120},
    {"xueyepenjian", 9, 0, 0, 280, 340},
    {"yindiantiao", 43, 130, 150, 100, 180},
    {"jiasu", 8, 400, 40, 40, 400},
    {"jiansu", 8, 400, 40, 40, 400},
    {"loading", 16, 0, 0, 60, 140},
};

std::string indexed(const std::string& prefix, int i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", i);
    return prefix + digits;
}

class SheetTest : public ::testing::TestWithParam<SheetCase> {
protected:
    void SetUp() override {
        const SheetCase& c = GetParam();
        sheet = loadSheet(resPath(std::string("gameui/") + c.name + ".plist"));
        atlas = loadImage(resPath(std::string("gameui/") + c.name + ".png"));
        ASSERT_TRUE(sheet.parsed) << c.name << ".plist is not a readable sheet description";
        ASSERT_FALSE(atlas.empty()) << c.name << ".png cannot be read";
    }
    Rgba frameImage(int i) const {
        const FrameRect& r = sheet.frames.at(indexed(GetParam().name, i)).frame;
        return atlas.crop(r.x, r.y, r.width, r.height);
    }
    SheetInfo sheet;
    Rgba atlas;
};

TEST_P(SheetTest, DescribesItsAtlas) {
    const SheetCase& c = GetParam();
    EXPECT_EQ(sheet.format, 2);
    EXPECT_EQ(sheet.textureFileName, std::string(c.name) + ".png");
    EXPECT_EQ(sheet.width, atlas.width);
    EXPECT_EQ(sheet.height, atlas.height);
    EXPECT_LE(atlas.width, 4096);
    EXPECT_LE(atlas.height, 4096);
}

TEST_P(SheetTest, HoldsExactlyTheNamedFrames) {
    const SheetCase& c = GetParam();
    EXPECT_EQ(static_cast<int>(sheet.frames.size()), c.count);
    for (int i = 0; i < c.count; ++i) {
        EXPECT_TRUE(sheet.frames.count(indexed(c.name, i)))
            << "missing frame " << indexed(c.name, i);
    }
    for (const auto& [name, frame] : sheet.frames) {
        EXPECT_EQ(name.find('.'), std::string::npos) << name << " carries a file extension";
    }
}

TEST_P(SheetTest, FramesAreUntrimmedUnrotatedAndEquallySized) {
    const SheetCase& c = GetParam();
    const FrameRect first = sheet.frames.begin()->second.frame;
    for (const auto& [name, f] : sheet.frames) {
        const std::string size =
            "{" + std::to_string(f.frame.width) + "," + std::to_string(f.frame.height) + "}";
        EXPECT_EQ(f.offset, "{0,0}") << name;
        EXPECT_FALSE(f.rotated) << name;
        EXPECT_EQ(f.sourceSize, size) << name;
        EXPECT_EQ(f.sourceColorRect, "{{0,0}," + size + "}") << name;
        EXPECT_EQ(f.frame.width, first.width) << name;
        EXPECT_EQ(f.frame.height, first.height) << name;
    }
    if (c.width) {
        EXPECT_EQ(first.width, c.width);
    }
    if (c.height) {
        EXPECT_EQ(first.height, c.height);
    }
    EXPECT_GE(std::min(first.width, first.height), c.minSide);
    EXPECT_LE(std::max(first.width, first.height), c.maxSide);
}

TEST_P(SheetTest, FramesLieInsideTheAtlasApartFromEachOther) {
    std::vector<FrameRect> rects;
    for (const auto& [name, f] : sheet.frames) {
        EXPECT_GE(f.frame.x, 0) << name;
        EXPECT_GE(f.frame.y, 0) << name;
        EXPECT_LE(f.frame.x + f.frame.width, atlas.width) << name;
        EXPECT_LE(f.frame.y + f.frame.height, atlas.height) << name;
        rects.push_back(f.frame);
    }
    // At least 2 px between any two frames, so filtering never bleeds one into another.
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const FrameRect& a = rects[i];
            const FrameRect& b = rects[j];
            const bool apart = a.x + a.width + 2 <= b.x || b.x + b.width + 2 <= a.x ||
                               a.y + a.height + 2 <= b.y || b.y + b.height + 2 <= a.y;
            EXPECT_TRUE(apart) << "frames " << i << " and " << j << " are closer than 2 px";
        }
    }
}

TEST_P(SheetTest, EveryFrameIsDrawnAndTheAnimationMoves) {
    const SheetCase& c = GetParam();
    std::set<std::vector<std::uint8_t>> distinct;
    for (int i = 0; i < c.count; ++i) {
        const Rgba f = frameImage(i);
        int inked = 0;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) inked += f.alpha(x, y) > 128;
        }
        EXPECT_GT(inked, f.width * f.height / 50) << "frame " << i << " is (nearly) empty";
        distinct.insert(f.pixels);
    }
    // Some frames of the pursuer's hover may repeat, but an animation is not one picture.
    EXPECT_GE(static_cast<int>(distinct.size()), c.count * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetTest, ::testing::ValuesIn(kSheets),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

// Opaque share of a rectangle of a frame (x from the left, y from the bottom edge upwards).
double opaqueShare(const Rgba& f, int x0, int x1, int fromBottom0, int fromBottom1) {
    int opaque = 0;
    int total = 0;
    for (int x = x0; x < x1; ++x) {
        for (int b = fromBottom0; b < fromBottom1; ++b) {
            opaque += f.alpha(x, f.height - 1 - b) > 128;
            ++total;
        }
    }
    return static_cast<double>(opaque) / total;
}

struct RunnerCase {
    const char* name;
    int count;
    bool feetOnGround;  // every frame stands on the bottom edge (not the jump)
};
void PrintTo(const RunnerCase& c, std::ostream* os) {
    *os << c.name;
}

class RunnerSheetTest : public ::testing::TestWithParam<RunnerCase> {};

// The hit box spans x 45..85 of the frame and 5..65 px above the feet: the body must be
// there, or collisions would not match what the player sees.
TEST_P(RunnerSheetTest, BodyCoversTheHitBoxAndFeetStandOnTheBottomEdge) {
    const RunnerCase& c = GetParam();
    const SheetInfo sheet = loadSheet(resPath(std::string("gameui/") + c.name + ".plist"));
    const Rgba atlas = loadImage(resPath(std::string("gameui/") + c.name + ".png"));
    ASSERT_TRUE(sheet.parsed);
    ASSERT_FALSE(atlas.empty());
    for (int i = 0; i < c.count; ++i) {
        const FrameRect& r = sheet.frames.at(indexed(c.name, i)).frame;
        const Rgba f = atlas.crop(r.x, r.y, r.width, r.height);
        EXPECT_GT(opaqueShare(f, 45, 85, 5, 65), 0.2)
            << c.name << " frame " << i << " leaves its hit box empty";
        // Nothing of the body far outside the box's sides either.
        EXPECT_LT(opaqueShare(f, 0, 10, 0, f.height), 0.1) << c.name << " frame " << i;
        if (c.feetOnGround) {
            EXPECT_GT(opaqueShare(f, 0, f.width, 0, 3), 0.02)
                << c.name << " frame " << i << " floats";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runner, RunnerSheetTest,
                         ::testing::Values(RunnerCase{"yidianqianpao", 23, true},
                                           RunnerCase{"yidianshache", 24, true},
                                           RunnerCase{"yidianqianchong", 15, true},
                                           RunnerCase{"yindiantiao", 43, false}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

// The tread's chevron row of a belt frame as a luminance profile across it.
std::vector<double> treadProfile(const Rgba& f) {
    std::vector<double> profile(static_cast<size_t>(f.width), 0);
    for (int x = 0; x < f.width; ++x) {
        for (int y = 16; y < 24; ++y) {
            const std::uint8_t* p = f.at(x, y);
            profile[static_cast<size_t>(x)] += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
        }
    }
    return profile;
}

// The whole-pixel shift that best carries frame a's profile onto frame b's.
int bestShift(const std::vector<double>& a, const std::vector<double>& b) {
    int best = 0;
    double bestError = 1e300;
    for (int s = -6; s <= 6; ++s) {
        double error = 0;
        for (int x = 60; x < 340; ++x)
            error += std::abs(b[static_cast<size_t>(x)] - a[static_cast<size_t>(x - s)]);
        if (error < bestError) {
            bestError = error;
            best = s;
        }
    }
    return best;
}

struct BeltCase {
    const char* name;
    int direction;  // +1: the tread runs right (fast belt), -1: left (slow belt)
    bool warm;      // warm colours (fast) or cool (slow)
};
void PrintTo(const BeltCase& c, std::ostream* os) {
    *os << c.name;
}

class BeltSheetTest : public ::testing::TestWithParam<BeltCase> {};

TEST_P(BeltSheetTest, TreadRunsItsWayInItsColour) {
    const BeltCase& c = GetParam();
    const SheetInfo sheet = loadSheet(resPath(std::string("gameui/") + c.name + ".plist"));
    const Rgba atlas = loadImage(resPath(std::string("gameui/") + c.name + ".png"));
    ASSERT_TRUE(sheet.parsed);
    ASSERT_FALSE(atlas.empty());
    std::vector<Rgba> frames;
    for (int i = 0; i < 8; ++i) {
        const FrameRect& r = sheet.frames.at(indexed(c.name, i)).frame;
        frames.push_back(atlas.crop(r.x, r.y, r.width, r.height));
    }
    // Every step, the wrap from the last frame to the first included, moves the same way.
    for (int i = 0; i < 8; ++i) {
        const int shift = bestShift(treadProfile(frames[i]), treadProfile(frames[(i + 1) % 8]));
        EXPECT_EQ(shift > 0   ? 1
                  : shift < 0 ? -1
                              : 0,
                  c.direction)
            << c.name << " frame " << i << " shift " << shift;
    }
    double red = 0;
    double blue = 0;
    for (int x = 20; x < 380; ++x) {
        for (int y = 16; y < 25; ++y) {
            red += frames[0].at(x, y)[0];
            blue += frames[0].at(x, y)[2];
        }
    }
    EXPECT_EQ(red > blue, c.warm) << c.name << " red " << red << " blue " << blue;
}

INSTANTIATE_TEST_SUITE_P(Belts, BeltSheetTest,
                         ::testing::Values(BeltCase{"jiasu", 1, true},
                                           BeltCase{"jiansu", -1, false}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

struct Inked {
    int pixels = 0;  // alpha above 128
    int width = 0;   // from the leftmost to the rightmost such pixel
};
Inked inkedOf(const Rgba& f) {
    Inked in;
    int left = f.width, right = -1;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            if (f.alpha(x, y) <= 128) continue;
            ++in.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    in.width = right >= left ? right - left + 1 : 0;
    return in;
}
Rgba frameOf(const char* sheetName, int index) {
    const SheetInfo sheet = loadSheet(resPath(std::string("gameui/") + sheetName + ".plist"));
    const Rgba atlas = loadImage(resPath(std::string("gameui/") + sheetName + ".png"));
    const FrameRect& r = sheet.frames.at(indexed(sheetName, index)).frame;
    return atlas.crop(r.x, r.y, r.width, r.height);
}

// The death reads from across the room: at its fullest the splash covers more than twice the
// runner's figure and spreads well beyond its width, and it ends as a wide pool.
TEST(SplashSheetTest, TheDeathSplashIsBiggerThanTheRunner) {
    const Inked runner = inkedOf(frameOf("yidianqianpao", 0));
    ASSERT_GT(runner.pixels, 0);
    Inked fullest;
    for (int i = 0; i < 9; ++i) {
        const Inked splash = inkedOf(frameOf("xueyepenjian", i));
        if (splash.pixels > fullest.pixels) fullest = splash;
    }
    EXPECT_GT(fullest.pixels, 2 * runner.pixels);
    EXPECT_GT(fullest.width, 1.5 * runner.width);
    EXPECT_GT(inkedOf(frameOf("xueyepenjian", 8)).width, 1.5 * runner.width) << "the pool";
}

}  // namespace
}  // namespace plimzo::test
