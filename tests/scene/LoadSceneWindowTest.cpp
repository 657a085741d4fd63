// The loading screen in a window (SDL's dummy video driver and its software renderer): every
// image that the title, runs, the pause panel and the result panel draw has its texture before
// the title shows, its decoded copy freed, and none is decoded or uploaded later.
#include "ScreenFixture.h"

#include "app/Autoplay.h"
#include "app/AutoplayScreens.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/BMFont.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrameCache.h"

#include <cstdlib>
#include <set>

namespace {

class LoadSceneWindowTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Nothing decoded yet: the loading screen starts from nothing, as at a launch.
        engine::SpriteFrameCache::clear();
        engine::BMFont::clearCache();
        engine::ImageCache::clear();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        gameScene::GameScene::setTickListener({});
        app::screenAutoplaySettings() = app::ScreenAutoplaySettings{};
        ScreenTest::TearDown();
    }

    static std::set<std::string> cachedImages() {
        std::set<std::string> names;
        engine::ImageCache::forEach([&](const engine::Image& i) { names.insert(i.name()); });
        return names;
    }
};

TEST_F(LoadSceneWindowTest, EveryImageHasItsTextureBeforeTheTitleAndNoneComesLater) {
    engine::SdlPlatform platform;
    // Small, so that the software renderer draws fast; the design area is the same.
    ASSERT_TRUE(platform.open({568, 320, false, false}));
    screentest::traceScenesAndPlayShortRuns(1);
    ASSERT_TRUE(app::standaloneStart());
    app::installAutoplay();

    // The loading screen's second at the window's own pace, up to the title's first frame.
    auto onTitle = [] {
        auto* scene = engine::Director::get().getRunningScene();
        return scene && scene->className() == "MainScene";
    };
    for (int frame = 0; frame < 600 && !onTitle(); ++frame) ASSERT_TRUE(platform.runFrame());
    ASSERT_TRUE(onTitle());
    const engine::SdlRenderer& renderer = *platform.renderer();
    EXPECT_EQ(renderer.madeWhileDrawing(), std::vector<std::string>{});
    const std::set<std::string> atTitle = cachedImages();
    // The sheets, the single images and the font page at least.
    EXPECT_GE(atTitle.size(), 30u);
    engine::ImageCache::forEach([&](const engine::Image& image) {
        if (image.width() == 0) return;
        EXPECT_TRUE(renderer.hasTextureFor(image)) << image.name();
        EXPECT_FALSE(image.holdsPixels()) << image.name();
    });

    // Half a minute of the game, a frame drawn every 0.2 s of it.
    trace.events.clear();
    auto& director = engine::Director::get();
    while (director.now() < engine::toMicros(31)) {
        director.advanceTo(director.now() + engine::toMicros(0.2));
        ASSERT_TRUE(platform.runFrame());
    }
    std::set<std::string> panels;
    for (const auto& e : trace.of("panel")) panels.insert(e["name"].get<std::string>());
    int runs = 0;
    for (const auto& e : trace.of("scene")) runs += e["name"] == "GameScene";
    EXPECT_TRUE(panels.count("PauseLayer") && panels.count("OverLayer"))
        << ::testing::PrintToString(panels);
    EXPECT_GE(runs, 2);

    std::set<std::string> later;
    for (const auto& name : cachedImages())
        if (!atTitle.count(name)) later.insert(name);
    EXPECT_EQ(later, std::set<std::string>{}) << "images first decoded after the title showed";
    EXPECT_EQ(renderer.madeWhileDrawing(), std::vector<std::string>{});
}

}  // namespace
