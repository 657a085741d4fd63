// The demo launcher and the level-select demo: rows that open the demos through the white
// fade, events outside the rows, the back key, and the demo's step buttons.
#include "TestSupport.h"
#include "tests/engine/PixelCanvas.h"

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Random.h"
#include "orvendel/LevelSelect/SelectScene.h"
#include "orvendel/TestMainScene.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

using namespace engine;
using orvendel::TestMainScene;
using orvendel::LevelSelect::SelectScene;

namespace {

// The launcher pointer is kept so a test can read entries() and list() from the very object that
// is running. Scenes opened later are known only by class name, through running().
class LauncherTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<TestMainScene> launcher;
    void SetUp() override {
        EngineTest::SetUp();
        launcher = std::make_shared<TestMainScene>();
        Director::get().runWithScene(launcher);
        // A step of zero seconds handles what is due now without moving the clock, so times in the
        // tests count from here.
        advance(0);
    }
    std::string running() { return Director::get().getRunningScene()->className(); }
    // The centre of row `i` (from 0): rows are laid out from the top of the list.
    Vec2 row(int i) {
        // 568 is half the 1136 width. Heights are measured from the bottom, so row 0 lies half a
        // row height below the top and row 1 one and a half.
        return {568,
                Director::get().getVisibleSize().height - TestMainScene::kRowHeight * (i + 0.5)};
    }
    void backKey() {
        auto& d = Director::get();
        // Both phases carry the same instant and wait in the queue until the zero step below
        // delivers them.
        d.postKey(d.now(), Key::Back, KeyPhase::Pressed);
        d.postKey(d.now(), Key::Back, KeyPhase::Released);
        advance(0);
    }
};

TEST_F(LauncherTest, ListsTheTwoDemosInOrder) {
    ASSERT_EQ(launcher->entries().size(), 2u);
    EXPECT_EQ(launcher->entries()[0].title, "选关器");
    EXPECT_EQ(launcher->entries()[1].title, "排行榜");
    auto& list = launcher->list();
    EXPECT_EQ(list.getContentSize().width, 200);
    EXPECT_EQ(list.getContentSize().height, Director::get().getVisibleSize().height);
    // The 200 wide list is centred, which puts its left edge at 468.
    EXPECT_EQ(list.getPositionX(), (1136 - 200) / 2);
    EXPECT_EQ(list.itemCount(), 2u);
}

// The heading and the row labels, read from the scene, so that a changed value fails.
TEST_F(LauncherTest, TheHeadingAndTheRowLabelsLookAsTheyShould) {
    const Label* heading = nullptr;
    for (const auto& c : launcher->getChildren()) {
        auto* label = dynamic_cast<const Label*>(c.get());
        if (label && label->getString() == "vertical listView") heading = label;
    }
    ASSERT_NE(heading, nullptr);
    const double top = Director::get().getVisibleSize().height;
    const Rect box = heading->getWorldBox();
    std::vector<const Label*> rows;
    for (size_t i = 0; i < launcher->list().itemCount(); ++i) {
        for (const auto& c : launcher->list().item(i)->getChildren())
            if (auto* label = dynamic_cast<const Label*>(c.get())) rows.push_back(label);
    }
    ASSERT_EQ(rows.size(), 2u);
    struct Value {
        std::string what;
        double seen, want;
    };
    std::vector<Value> values = {
        {"heading size", static_cast<double>(heading->getFontSize()), 24},
        {"heading black", static_cast<double>(heading->getColor() == Color3B{0, 0, 0}), 1},
        {"heading left-aligned", static_cast<double>(heading->getAlignment() == TextAlign::Left),
         1},
        // Near the top left: its top-left corner a little in from the window's.
        {"heading in from the left", static_cast<double>(box.x > 0 && box.x < 60), 1},
        {"heading below the top", static_cast<double>(box.maxY() < top && box.maxY() > top - 60),
         1},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string row = "row " + std::to_string(i + 1) + " ";
        values.push_back({row + "text",
                          static_cast<double>(rows[i]->getString() == launcher->entries()[i].title),
                          1});
        values.push_back({row + "size", static_cast<double>(rows[i]->getFontSize()), 20});
        values.push_back(
            {row + "white", static_cast<double>(rows[i]->getColor() == Color3B{255, 255, 255}), 1});
        values.push_back({row + "centred text",
                          static_cast<double>(rows[i]->getAlignment() == TextAlign::Center), 1});
        // Centred in its row of 200 x 40.
        values.push_back(
            {row + "centre x", rows[i]->getPositionX(), TestMainScene::kListWidth / 2});
        values.push_back(
            {row + "centre y", rows[i]->getPositionY(), TestMainScene::kRowHeight / 2});
        values.push_back({row + "anchor", rows[i]->getAnchorPoint().x, 0.5});
    }
    for (const auto& v : values) EXPECT_EQ(v.seen, v.want) << v.what;
}

TEST_F(LauncherTest, ATapOnARowFadesToItsDemoViaWhite) {
    testsupport::ConsoleCapture console;
    std::vector<std::pair<std::string, Micros>> switches;
    // Registered after SetUp has started the launcher, so the first entry is the demo's own
    // arrival.
    Director::get().setSceneListener(
        [&](const Scene& s) { switches.emplace_back(s.className(), Director::get().now()); });
    tap(row(0).x, row(0).y);
    // The console counts rows from 1, while row() counts from 0.
    EXPECT_THAT(console.lines, ::testing::ElementsAre("TestMainScene: pressed row 1",
                                                      "TestMainScene: tapped row 1"));
    // This stops 0.01 s short of the halfway switch; the next step reaches 0.61 s, just past the
    // end of the fade.
    advance(0.29);
    EXPECT_EQ(running(), "TestMainScene");  // the first half of the fade covers the launcher
    advance(0.32);
    EXPECT_EQ(running(), "SelectScene");
    // The demo replaces the launcher halfway through the 0.6 s fade.
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].first, "SelectScene");
    EXPECT_EQ(switches[0].second, toMicros(0.3));

    // The back key returns to a new launcher.
    backKey();
    // backKey() has already stepped once to deliver the key; this further step gives the scene
    // change its turn before the name is read.
    advance(0);
    EXPECT_EQ(running(), "TestMainScene");
}

TEST_F(LauncherTest, TheSecondRowOpensTheRankScreenInItsOwnScene) {
    tap(row(1).x, row(1).y);
    advance(0.61);
    // The running scene is the host that wraps the rank screen, so its class name is the one seen.
    EXPECT_EQ(running(), "PortraitHostScene");
    backKey();
    advance(0);
    EXPECT_EQ(running(), "TestMainScene");
}

TEST_F(LauncherTest, EventsBelowTheRowsOnlySayTheyAreOutOfView) {
    testsupport::ConsoleCapture console;
    tap(568, 100);
    // One second outlasts the 0.6 s fade, so a demo opened by mistake would show up in running().
    advance(1);
    // Without this check an empty console would pass the loop below, which would then compare
    // nothing.
    EXPECT_FALSE(console.lines.empty());
    for (const auto& line : console.lines) EXPECT_EQ(line, TestMainScene::kNotInViewLine);
    EXPECT_EQ(running(), "TestMainScene");
}

TEST_F(LauncherTest, BackKeyOnTheLauncherEndsTheProgram) {
    // Checked first, so the later true can only come from the key press.
    EXPECT_FALSE(Application::quitRequested());
    backKey();
    EXPECT_TRUE(Application::quitRequested());
}

class LevelSelectTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<SelectScene> scene;
    void SetUp() override {
        EngineTest::SetUp();
        scene = std::make_shared<SelectScene>();
        Director::get().runWithScene(scene);
        advance(0);
    }
};

TEST_F(LevelSelectTest, TenRandomColourItemsInTheDemoCarousel) {
    auto& c = scene->carousel();
    ASSERT_EQ(c.items.size(), 10u);
    EXPECT_EQ(c.padding, 200);
    EXPECT_EQ(c.width, 600);
    EXPECT_EQ(c.scrollView()->getPosition(), (Vec2{150, 0}));
    EXPECT_EQ(c.scrollView()->getContentSize(), (Size{600, 400}));
    std::set<std::tuple<int, int, int>> colours;
    for (const auto& item : c.items) {
        auto* layer = dynamic_cast<ColorLayer*>(item.get());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getContentSize(), (Size{240, 140}));
        Color4B col = layer->getColor();
        for (int ch : {col.r, col.g, col.b}) {
            EXPECT_GE(ch, 1);
            EXPECT_LE(ch, 250);
        }
        EXPECT_EQ(col.a, 250);
        // The set drops repeats, so its size is the number of distinct colours. Requiring more
        // than 5 of 10 leaves room for chance repeats, while one fixed colour would give 1.
        colours.insert({col.r, col.g, col.b});
    }
    EXPECT_GT(colours.size(), 5u);  // drawn, not one fixed colour
}

TEST_F(LevelSelectTest, SameSeedSameColours) {
    auto colourOf = [](const SelectScene& s, size_t i) {
        return dynamic_cast<ColorLayer*>(s.carousel().items[i].get())->getColor();
    };
    // The colours are drawn while the scene is constructed, so the seed is set right before each
    // one. Without the second call, b would carry on from where a left the sequence.
    Random::seed(77);
    SelectScene a;
    Random::seed(77);
    SelectScene b;
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(colourOf(a, i), colourOf(b, i));
}

TEST_F(LevelSelectTest, StepButtonsCallNextAndPre) {
    auto tapOn = [&](const Node& button) {
        const Rect box = button.getWorldBox();
        tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    tapOn(scene->nextButton());
    advance(0.5);
    EXPECT_EQ(scene->carousel().nowItemIndex(), 2);
    EXPECT_EQ(scene->carousel().scrollLayer()->getPositionX(), -440);
    tapOn(scene->preButton());
    advance(0.5);
    EXPECT_EQ(scene->carousel().nowItemIndex(), 1);
    EXPECT_EQ(scene->carousel().scrollLayer()->getPositionX(), 0);
}

// What the demo shows (the item at rest and the two buttons) stands in the middle of the
// visible area at every window shape, also after the window changes shape under it; the
// buttons still step the carousel from where they are drawn.
TEST_F(LevelSelectTest, TheDemoIsCentredAtEveryWindowShape) {
    auto shown = [&] {
        Rect box = scene->carousel().nowItem()->getWorldBox();
        for (const Node* n : {&scene->nextButton(), &scene->preButton()}) {
            const Rect b = n->getWorldBox();
            const double minX = std::min(box.minX(), b.minX()),
                         minY = std::min(box.minY(), b.minY());
            const double maxX = std::max(box.maxX(), b.maxX()),
                         maxY = std::max(box.maxY(), b.maxY());
            box = {minX, minY, maxX - minX, maxY - minY};
        }
        return box;
    };
    // 16:9, 4:3, 16:10, 2:1, and a square window.
    for (double height : {640.0, 852.0, 710.0, 568.0, 1136.0}) {
        SCOPED_TRACE(height);
        Director::get().setVisibleSize({1136, height});
        const Rect box = shown();
        EXPECT_NEAR(box.x + box.width / 2, 568, 0.5);
        EXPECT_NEAR(box.y + box.height / 2, height / 2, 0.5);
    }
    // Built for a window of one shape and shown in another.
    Director::get().setVisibleSize({1136, 852});
    auto other = std::make_shared<SelectScene>();
    Director::get().setVisibleSize({1136, 640});
    Director::get().replaceScene(other);
    advance(0);
    scene = other;
    const Rect box = shown();
    EXPECT_NEAR(box.y + box.height / 2, 320, 0.5);
    const Rect next = scene->nextButton().getWorldBox();
    tap(next.x + next.width / 2, next.y + next.height / 2);
    advance(0.5);
    EXPECT_EQ(scene->carousel().nowItemIndex(), 2);
}

// The launcher's white rows stand out from what is behind them (our backdrop under the
// list's translucent grey) by at least 4.5 : 1, and its black heading from the backdrop
// around it by as much, at both window shapes.
TEST_F(LauncherTest, RowsAndHeadingReadWithEnoughContrast) {
    auto luminance = [](Color4B c) {
        auto linear = [](uint8_t v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    auto contrast = [&](Color4B a, Color4B b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const Color4B white{255, 255, 255, 255}, black{0, 0, 0, 255};
    for (double height : {640.0, 852.0}) {
        SCOPED_TRACE(height);
        Director::get().setVisibleSize({1136, height});
        launcher = std::make_shared<TestMainScene>();
        Director::get().replaceScene(launcher);
        advance(0);
        pixeltest::Canvas canvas("launcher-" + std::to_string(static_cast<int>(height)), 1136,
                                 static_cast<int>(height));
        // Under the list, below its rows, and beside the heading, away from its letters.
        const Color4B underList = canvas.at(568, 100);
        const Color4B besideHeading = canvas.at(400, height - 30);
        EXPECT_GE(contrast(white, underList), 4.5);
        EXPECT_GE(contrast(black, besideHeading), 4.5);
        // The row labels are drawn in white over that.
        Color4B brightest = underList;
        for (double x = 520; x < 616; x += 1) {
            const Color4B c = canvas.at(x, height - TestMainScene::kRowHeight / 2);
            if (c.r + c.g + c.b > brightest.r + brightest.g + brightest.b) brightest = c;
        }
        EXPECT_GT(brightest.r, 240);
    }
}

}  // namespace
