// The fixed-width screen rule, and screenshots drawn by it with no display at all.
#include "PixelCanvas.h"
#include "TestSupport.h"

#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/platform/FixedWidthScaling.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using namespace engine;
using pixeltest::Canvas;
using pixeltest::near;

namespace {

TEST(FixedWidthScalingTest, TheVisibleAreaIs1136WideAndAsHighAsTheScreensShape) {
    struct Case {
        int width, height;
        double visibleHeight;
        double scale;
    };
    const Case cases[] = {
        {1920, 1080, 639, 1920 / 1136.0},  // 16:9
        {1024, 768, 852, 1024 / 1136.0},   // 4:3
        {2000, 1000, 568, 2000 / 1136.0},  // 2:1
        {1136, 640, 640, 1},
        {2272, 1280, 640, 2},
        {1136, 1136, 1136, 1},  // square: taller than the game's 640
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(fixedWidthVisibleSize(c.width, c.height), (Size{1136, c.visibleHeight}));
        EXPECT_DOUBLE_EQ(fixedWidthScale(c.width), c.scale);
    }
}

// The window opens at its wanted size where that fits, else as large as fits with the same
// shape; the visible area it then gives keeps the design's 640 rows.
TEST(FixedWidthScalingTest, TheWindowFitsTheUsableAreaWithTheDesignsShape) {
    struct Case {
        Size usable;
        Size expected;
    };
    const Case cases[] = {{{1920, 1050}, {1136, 640}},  // room to spare
                          {{1136, 640}, {1136, 640}},   // exactly
                          {{1366, 560}, {994, 560}},    // a low work area: the height decides
                          {{1024, 740}, {1024, 576}},   // a narrow screen: the width decides
                          {{800, 0}, {1136, 640}},      // no usable area known: as wanted
                          {{0.5, 0.5}, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usable.width << "x" << c.usable.height);
        const Size got = windowSizeToFit({1136, 640}, c.usable);
        EXPECT_EQ(got, c.expected);
        // Whatever the window's size, the design keeps its width and about its 640 rows.
        if (got.width > 1) {
            EXPECT_NEAR(
                fixedWidthVisibleSize(static_cast<int>(got.width), static_cast<int>(got.height))
                    .height,
                640, 1.2);
        }
    }
}

TEST(FixedWidthScalingTest, ScreenPointsMapToDesignWithTheOriginBottomLeft) {
    struct Case {
        Vec2 screen;
        int width, height;
        Vec2 design;
    };
    const Case cases[] = {
        {{0, 0}, 1136, 640, {0, 640}},       {{0, 640}, 1136, 640, {0, 0}},
        {{1136, 0}, 1136, 640, {1136, 640}}, {{960, 540}, 1920, 1080, {568, 319.5}},
        {{0, 768}, 1024, 768, {0, 0}},       {{512, 0}, 1024, 768, {568, 852}},
    };
    for (const auto& c : cases) {
        Vec2 d = screenToDesign(c.screen.x, c.screen.y, c.width, c.height);
        EXPECT_NEAR(d.x, c.design.x, 1e-9);
        EXPECT_NEAR(d.y, c.design.y, 1e-9);
    }
}

class ScreenshotTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    std::filesystem::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        // Screenshots never need a display.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        dir =
            std::filesystem::temp_directory_path() / ("plimzo-shots-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        scene = pixeltest::runEmptyScene();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    void addBox(Rect r, Color4B c) {
        auto layer = std::make_shared<ColorLayer>(c, Size{r.width, r.height});
        layer->setPosition(r.x, r.y);
        scene->addChild(layer);
    }
};

TEST_F(ScreenshotTest, ThePictureIsScaledByTheFixedWidthRule) {
    addBox({100, 100, 10, 10}, {255, 0, 0, 255});  // 10x10 at (100, 100)
    addBox({0, 600, 1136, 40}, {0, 255, 0, 255});  // a band at the top of the game's 640
    struct Case {
        int width, height;
        double visibleHeight;
    };
    for (const Case& c : {Case{2272, 1280, 640}, Case{1136, 852, 852}, Case{1136, 568, 568},
                          Case{1920, 1080, 639}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Canvas canvas("scaled", c.width, c.height);
        ASSERT_NE(canvas.surface(), nullptr);
        EXPECT_EQ(canvas.surface()->w, c.width);
        EXPECT_EQ(canvas.surface()->h, c.height);
        EXPECT_EQ(Director::get().getVisibleSize(), (Size{1136, c.visibleHeight}));
        // The red box lands on 10 s x 10 s pixels, s pixels per design px from the bottom-left.
        const double s = c.width / 1136.0;
        auto px = [&](double x) { return static_cast<int>(x * s); };
        auto py = [&](double y) { return c.height - 1 - static_cast<int>(y * s); };
        EXPECT_TRUE(near(canvas.atPixel(px(101), py(101)), {255, 0, 0, 255}));
        EXPECT_TRUE(near(canvas.atPixel(px(109), py(109)), {255, 0, 0, 255}));
        for (Vec2 outside :
             {Vec2{98.5, 105}, Vec2{111.5, 105}, Vec2{105, 98.5}, Vec2{105, 111.5}}) {
            EXPECT_FALSE(near(canvas.atPixel(px(outside.x), py(outside.y)), {255, 0, 0, 255}));
        }
        // Above y 640 the taller screen is empty; a shorter one cuts the band off.
        bool bandShows = c.visibleHeight > 600;
        EXPECT_EQ(near(canvas.at(568, std::min(620.0, c.visibleHeight - 1)), {0, 255, 0, 255}),
                  bandShows);
        if (c.visibleHeight > 640) {
            EXPECT_FALSE(canvas.lit(568, 700));
        }
    }
}

TEST_F(ScreenshotTest, APngIsWrittenWithNoDisplay) {
    addBox({0, 0, 568, 640}, {255, 255, 255, 255});
    const std::string path = (dir / "shot.png").string();
    ASSERT_TRUE(renderScreenshot(path, 640, 360));
    SDL_Surface* read = IMG_Load(path.c_str());
    ASSERT_NE(read, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    EXPECT_EQ(rgba->w, 640);
    EXPECT_EQ(rgba->h, 360);
    EXPECT_TRUE(near(pixeltest::pixelOf(rgba, 100, 180), {255, 255, 255, 255}));
    EXPECT_TRUE(near(pixeltest::pixelOf(rgba, 500, 180), {0, 0, 0, 255}));
    EXPECT_EQ(pixeltest::pixelOf(rgba, 500, 180).a, 255);
    SDL_FreeSurface(rgba);
}

TEST_F(ScreenshotTest, AShotThatCannotBeWrittenGivesOneLineAndFalse) {
    struct Case {
        std::string path;
        int width, height;
    };
    const Case cases[] = {
        {(dir / "no-such-folder" / "shot.png").string(), 320, 180},
        {(dir / "zero.png").string(), 0, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(renderScreenshot(c.path, c.width, c.height));
        EXPECT_EQ(console.lines.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
}

}  // namespace
