// A window resized, a phone turned or a split screen: the screen on show re-lays what hangs
// from the visible area's edges at once, so no control is ever off-screen and no black band
// shows above the design area.
#include "ScreenFixture.h"
#include "tests/engine/PixelCanvas.h"

#include "engine/core/LabelBMFont.h"
#include "gameScene/GameLayer.h"
#include "gameScene/ImageButton.h"
#include "gameScene/OverLayer.h"
#include "gameScene/PauseLayer.h"

namespace {

using gameScene::GameScene;
using gameScene::MainScene;

class ResizeTest : public screentest::ScreenTest {
protected:
    // Taller, flatter, then back, each from the one before.
    static constexpr double kHeights[] = {852, 568, 720, 640};

    static void resize(double height) { engine::Director::get().setVisibleSize({1136, height}); }

    // The sky strip fills the visible area above 640, or there is none.
    static void expectSky(const std::shared_ptr<engine::ColorLayer>& sky, double height) {
        if (height <= 640) {
            EXPECT_EQ(sky, nullptr);
            return;
        }
        ASSERT_NE(sky, nullptr);
        EXPECT_NE(sky->getParent(), nullptr);
        EXPECT_EQ(sky->getWorldBox(), (engine::Rect{0, 640, 1136, height - 640}));
    }
    static void expectOnScreen(const engine::Node& node, double height, const char* what) {
        const engine::Rect box = node.getWorldBox();
        EXPECT_GE(box.minX(), 0) << what;
        EXPECT_LE(box.maxX(), 1136) << what;
        EXPECT_GE(box.minY(), 0) << what;
        EXPECT_LE(box.maxY(), height) << what;
    }
};

TEST_F(ResizeTest, TheRunKeepsItsPauseButtonAndScoreAtTheTopAndItsSkyAbove) {
    startSession();
    auto run = show<GameScene>();
    for (double h : kHeights) {
        SCOPED_TRACE(h);
        resize(h);
        EXPECT_EQ(run->pauseBtn->getPosition(), (engine::Vec2{70, h - 60}));
        EXPECT_EQ(run->scoreLabel->getPosition(), (engine::Vec2{568, h - 50}));
        expectOnScreen(*run->pauseBtn, h, "pause button");
        expectOnScreen(*run->scoreLabel, h, "score");
        expectSky(run->sky, h);
        // The world and the backdrop stay where the design area puts them.
        EXPECT_EQ(run->gameLayer->getPosition(), (engine::Vec2{0, 0}));
        EXPECT_EQ(run->back21->getPositionY(), 320);
    }
}

TEST_F(ResizeTest, PanelsMoveTheirLayoutToTheMiddleAndTheDimLayerCoversTheScreen) {
    for (const std::string kind : {"pause", "over"}) {
        SCOPED_TRACE(kind);
        SetUp();
        startSession();
        auto run = show<GameScene>();
        if (kind == "pause") {
            click(*run->pauseBtn);
        } else {
            run->gameOver();
        }
        advance(0.3);
        gameScene::Panel& panel = kind == "pause" ? static_cast<gameScene::Panel&>(*run->pauseLayer)
                                                  : static_cast<gameScene::Panel&>(*run->overLayer);
        const engine::Node& background =
            kind == "pause" ? *run->pauseLayer->background : *run->overLayer->background;
        for (double h : kHeights) {
            SCOPED_TRACE(h);
            resize(h);
            EXPECT_EQ(run->colorLayer->getWorldBox(), (engine::Rect{0, 0, 1136, h}));
            EXPECT_EQ(panel.getContentSize(), (engine::Size{1136, h}));
            const engine::Rect box = background.getWorldBox();
            EXPECT_DOUBLE_EQ(box.y + box.height / 2, h / 2);
            for (const auto& child : panel.getChildren()) expectOnScreen(*child, h, "panel part");
            expectSky(run->sky, h);
        }
        if (kind == "over") {
            // The numbers keep their places on the panel picture, to the pixel.
            const double scoreAbove = run->overLayer->scoreLabel->getPositionY() -
                                      run->overLayer->background->getPositionY();
            resize(852);
            EXPECT_DOUBLE_EQ(run->overLayer->scoreLabel->getPositionY() -
                                 run->overLayer->background->getPositionY(),
                             scoreAbove);
        }
        // A button still works where it now stands: resume slides the panel out.
        click(kind == "pause" ? static_cast<engine::Node&>(*run->pauseLayer->againBtn)
                              : static_cast<engine::Node&>(*run->overLayer->againBtn));
        advance(0.3);
        EXPECT_EQ(run->colorLayer, nullptr);
        TearDown();
    }
}

TEST_F(ResizeTest, TheTitleFollowsWithItsSkyStrip) {
    startSession();
    auto title = show<MainScene>();
    for (double h : kHeights) {
        SCOPED_TRACE(h);
        resize(h);
        expectSky(title->sky, h);
        if (title->sky) {
            EXPECT_EQ(title->getChildren().front(), title->sky);
        }
        EXPECT_EQ(title->background->getPosition(), (engine::Vec2{568, 320}));
        for (const auto* button : {title->startBtn.get(), title->shareBtn.get(),
                                   title->effectBtn.get(), title->musicBtn.get()})
            expectOnScreen(*button, h, "title button");
    }
}

}  // namespace

// On a taller screen the strip above the design area carries the sky on: across the whole
// width the rows either side of design y 640 differ no more than neighbouring rows of a
// gradient do, on the title and in a run (the sun's glow included).
TEST_F(ResizeTest, TheSkyCarriesOnAboveTheDesignAreaWithoutAnEdge) {
    startSession();
    for (const char* screen : {"title", "run"}) {
        SCOPED_TRACE(screen);
        resize(852);
        if (std::string(screen) == "title") {
            show<MainScene>();
        } else {
            show<GameScene>();
        }
        pixeltest::Canvas canvas(std::string("sky-join-") + screen, 1136, 852);
        int worst = 0;
        for (int x = 0; x < 1136; ++x) {
            const engine::Color4B above = canvas.at(x + 0.5, 641.5);
            const engine::Color4B below = canvas.at(x + 0.5, 638.5);
            worst = std::max({worst, std::abs(above.r - below.r), std::abs(above.g - below.g),
                              std::abs(above.b - below.b)});
        }
        EXPECT_LE(worst, 6);
    }
}
