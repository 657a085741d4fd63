// The single images: present, in their sizes, opaque or transparent where the screens need
// it, and the scrolling bands joining without a seam.
#include "tests/tools/GeneratedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace plimzo::test {
namespace {

// A band tile reaches this far past the screen on either side, over its neighbour's start.
constexpr int kBandBleed = 4;

struct ImageCase {
    const char* file;
    int width;  // the size the screens are built around
    int height;
    bool exact;  // the rules depend on the exact size; otherwise within a quarter of it
};
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.file;
}

const ImageCase kImages[] = {
    {"gameui/ground1.png", 1136, 180, true},
    {"gameui/spine.png", 60, 60, true},
    {"gameui/back.png", 1136, 640, true},
    {"gameui/cloud.png", 1136 + 2 * kBandBleed, 640, true},
    {"gameui/back1.png", 1136 + 2 * kBandBleed, 640, true},
    {"gameui/back21.png", 1136 + 2 * kBandBleed, 640, true},
    {"gameui/back22.png", 1136 + 2 * kBandBleed, 640, true},
    {"gameui/pauseBtn.png", 70, 70, false},
    {"gameui/item1.png", 60, 60, false},
    {"gameui/ball.png", 80, 80, false},
    {"gameui/line.png", 8, 200, false},
    {"gameui/post.png", 40, 140, false},
    {"gameui/spear.png", 30, 160, false},
    {"gameui/topback.png", 600, 1000, false},
    {"gameui/modifyBtn.png", 200, 70, false},
    {"gameui/topx_0.png", 60, 60, false},
    {"gameui/topx_1.png", 60, 60, false},
    {"gameui/toplabelback1.png", 600, 44, true},
    {"gameui/toplabelback2.png", 600, 44, true},
    {"mainui/mainback.jpg", 1136, 640, true},
    {"mainui/kaishi.png", 260, 100, false},
    {"mainui/fengxiang.png", 200, 80, false},
    {"mainui/3.png", 560, 300, false},
    {"mainui/btn_1.png", 200, 80, false},
    {"mainui/labelback.png", 550, 80, true},
    {"pauseui/effectBtn_1.png", 80, 80, false},
    {"pauseui/effectBtn_2.png", 80, 80, false},
    {"pauseui/musicBtn_1.png", 80, 80, false},
    {"pauseui/musicBtn_2.png", 80, 80, false},
    {"pauseui/bg.png", 520, 460, false},
    {"pauseui/againBtn.png", 260, 90, false},
    {"pauseui/mainBtn.png", 260, 90, false},
    {"pauseui/overback.png", 560, 520, false},
    {"pauseui/continueBtn.png", 260, 90, false},
    {"pauseui/mainBtn1.png", 260, 90, false},
    {"english/topback.png", 600, 1000, false},
    {"english/modifyBtn.png", 200, 70, false},
    {"english/3.png", 560, 300, false},
    {"english/Yqueding_0.png", 200, 80, false},
    {"gameScene/add.png", 100, 100, false},
    {"gameScene/jineng1_0.png", 100, 100, false},
    {"gameScene/jineng1_1.png", 100, 100, false},
    {"resultDialog.png", 400, 80, false},
};

class ImageSizeTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageSizeTest, HasItsSize) {
    const ImageCase& c = GetParam();
    const Rgba image = loadImage(resPath(c.file));
    ASSERT_FALSE(image.empty()) << c.file << " is missing or unreadable";
    if (c.exact) {
        EXPECT_EQ(image.width, c.width) << c.file;
        EXPECT_EQ(image.height, c.height) << c.file;
    } else {
        EXPECT_NEAR(image.width, c.width, c.width / 4.0) << c.file;
        EXPECT_NEAR(image.height, c.height, c.height / 4.0) << c.file;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, ImageSizeTest, ::testing::ValuesIn(kImages), [](const auto& testParam) {
        std::string name = testParam.param.file;
        std::replace_if(
            name.begin(), name.end(),
            [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

TEST(ImageFormat, TitleBackdropIsAJpegAndEverythingElseAPng) {
    EXPECT_EQ(readBytes(resPath("mainui/mainback.jpg")).substr(0, 3), "\xFF\xD8\xFF");
    for (const ImageCase& c : kImages) {
        if (std::string(c.file).ends_with(".png")) {
            EXPECT_EQ(readBytes(resPath(c.file)).substr(0, 8), "\x89PNG\r\n\x1a\n") << c.file;
        }
    }
}

// Share of pixels of rows [y0, y1) whose alpha is above 250 (opaque) or below 5 (clear).
double share(const Rgba& image, int y0, int y1, bool opaque) {
    long hits = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < image.width; ++x)
            hits += opaque ? image.alpha(x, y) > 250 : image.alpha(x, y) < 5;
    }
    return static_cast<double>(hits) / (static_cast<double>(y1 - y0) * image.width);
}

// The static sky covers everything; the bands in front of it let it show through above
// their scenery, and the ground strip is solid from its top edge down.
TEST(ImageCover, SkyIsOpaqueAndBandsAreClearAboveTheirScenery) {
    const Rgba back = loadImage(resPath("gameui/back.png"));
    ASSERT_FALSE(back.empty());
    EXPECT_DOUBLE_EQ(share(back, 0, back.height, true), 1.0);
    for (const char* band : {"gameui/back1.png", "gameui/back21.png", "gameui/back22.png"}) {
        const Rgba image = loadImage(resPath(band));
        ASSERT_FALSE(image.empty()) << band;
        EXPECT_GT(share(image, 0, 100, false), 0.95) << band << ": its top shows the sky";
        EXPECT_GT(share(image, 460, 640, true), 0.95) << band << ": its lower part is solid";
    }
    const Rgba cloud = loadImage(resPath("gameui/cloud.png"));
    ASSERT_FALSE(cloud.empty());
    EXPECT_GT(share(cloud, 0, cloud.height, false), 0.6) << "clouds stand on a clear sky";
    EXPECT_GT(share(cloud, 0, 320, true), 0.05) << "there are clouds";
    const Rgba ground = loadImage(resPath("gameui/ground1.png"));
    ASSERT_FALSE(ground.empty());
    EXPECT_DOUBLE_EQ(share(ground, 0, ground.height, true), 1.0);
}

// Mean difference of two pixel columns (RGBA, 0..255).
double columnDifference(const Rgba& a, int xa, const Rgba& b, int xb) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int k = 0; k < 4; ++k) sum += std::abs(a.at(xa, y)[k] - b.at(xb, y)[k]);
    }
    return sum / (a.height * 4.0);
}

// How much neighbouring columns inside an image differ, at the 98th percentile.
double typicalStep(const Rgba& image) {
    std::vector<double> steps;
    for (int x = 0; x + 1 < image.width; ++x)
        steps.push_back(columnDifference(image, x, image, x + 1));
    std::sort(steps.begin(), steps.end());
    return steps[steps.size() * 98 / 100];
}

struct SeamCase {
    const char* left;   // the tile on the left of the seam
    const char* right;  // the tile that follows it
    int bleed;          // px that each picture reaches past its tile width on either side
};
void PrintTo(const SeamCase& c, std::ostream* os) {
    *os << c.left << " -> " << c.right;
}

class SeamTest : public ::testing::TestWithParam<SeamCase> {};

// The last column of a tile leads into the first column of the tile after it no more
// abruptly than neighbouring columns inside the pictures do; where the pictures bleed past
// their width, each carries on what the other shows there, column for column.
TEST_P(SeamTest, TilesJoinWithoutASeam) {
    const SeamCase& c = GetParam();
    const Rgba left = loadImage(resPath(c.left));
    const Rgba right = loadImage(resPath(c.right));
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    ASSERT_EQ(left.height, right.height);
    const double typical = std::max(typicalStep(left), typicalStep(right));
    const double seam = columnDifference(left, left.width - c.bleed - 1, right, c.bleed);
    EXPECT_LE(seam, 1.5 * typical) << c.left << " -> " << c.right;
    for (int i = 0; i < 2 * c.bleed; ++i) {
        EXPECT_LE(columnDifference(left, left.width - 2 * c.bleed + i, right, i), typical)
            << c.left << " -> " << c.right << ", column " << i << " of the overlap";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, SeamTest,
    ::testing::Values(SeamCase{"gameui/ground1.png", "gameui/ground1.png", 0},
                      SeamCase{"gameui/cloud.png", "gameui/cloud.png", kBandBleed},
                      SeamCase{"gameui/back1.png", "gameui/back1.png", kBandBleed},
                      SeamCase{"gameui/back21.png", "gameui/back22.png", kBandBleed},
                      SeamCase{"gameui/back22.png", "gameui/back21.png", kBandBleed}),
    [](const auto& testParam) {
        std::string name = std::string(testParam.param.left) + "_" + testParam.param.right;
        std::replace_if(
            name.begin(), name.end(),
            [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// The measure can tell a seam: two different pictures side by side do not pass it.
TEST(SeamMeasure, NoticesPicturesThatDoNotJoin) {
    const Rgba hills = loadImage(resPath("gameui/back1.png"));
    const Rgba mountains = loadImage(resPath("gameui/back21.png"));
    ASSERT_FALSE(hills.empty());
    ASSERT_FALSE(mountains.empty());
    EXPECT_GT(columnDifference(hills, hills.width - 1, mountains, 0),
              1.5 * std::max(typicalStep(hills), typicalStep(mountains)));
}

// The mean of `measure` over the image's opaque pixels (the button's face, not its margin).
template <class Measure>
double meanOverOpaque(const Rgba& image, Measure measure) {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            if (p[3] < 250) continue;
            sum += measure(p);
            ++count;
        }
    }
    return count ? sum / count : 0;
}

double meanLuminance(const Rgba& image) {
    return meanOverOpaque(
        image, [](const std::uint8_t* p) { return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]; });
}

double meanSaturation(const Rgba& image) {
    return meanOverOpaque(image, [](const std::uint8_t* p) {
        return static_cast<double>(std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}));
    });
}

TEST(ButtonStates, PressedIsDarkerAndOffIsGreyed) {
    for (auto [normal, pressed] :
         {std::pair{"gameui/topx_0.png", "gameui/topx_1.png"},
          std::pair{"gameScene/jineng1_0.png", "gameScene/jineng1_1.png"}}) {
        EXPECT_LT(meanLuminance(loadImage(resPath(pressed))),
                  meanLuminance(loadImage(resPath(normal))) - 5)
            << pressed;
    }
    for (auto [on, off] : {std::pair{"pauseui/effectBtn_1.png", "pauseui/effectBtn_2.png"},
                           std::pair{"pauseui/musicBtn_1.png", "pauseui/musicBtn_2.png"}}) {
        EXPECT_LT(meanSaturation(loadImage(resPath(off))),
                  meanSaturation(loadImage(resPath(on))) / 2)
            << off;
    }
}

// A button's words are drawn in: its middle carries white letters.
TEST(ButtonWords, TextButtonsCarryWhiteLetters) {
    for (const char* file :
         {"mainui/kaishi.png", "mainui/fengxiang.png", "pauseui/againBtn.png",
          "pauseui/mainBtn.png", "pauseui/continueBtn.png", "pauseui/mainBtn1.png",
          "gameui/modifyBtn.png", "english/modifyBtn.png", "mainui/btn_1.png",
          "english/Yqueding_0.png"}) {
        const Rgba image = loadImage(resPath(file));
        ASSERT_FALSE(image.empty()) << file;
        int white = 0;
        for (int y = image.height / 4; y < image.height * 3 / 4; ++y) {
            for (int x = image.width / 4; x < image.width * 3 / 4; ++x) {
                const std::uint8_t* p = image.at(x, y);
                white += p[0] > 235 && p[1] > 235 && p[2] > 235;
            }
        }
        EXPECT_GT(white, image.width * image.height / 60) << file;
    }
}

}  // namespace
}  // namespace plimzo::test
