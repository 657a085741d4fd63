// The snapping carousel with the level-select demo's numbers: 10 items of 240 × 140, gap 200,
// view 600 wide at (150, 0), 400 high.
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "orvendel/LevelSelect/ScrollLayer.h"

#include <gmock/gmock.h>

using namespace engine;
using orvendel::LevelSelect::PaiScene_rank;

namespace {

class CarouselTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    std::shared_ptr<PaiScene_rank> carousel;
    std::vector<NodePtr> items;

    void SetUp() override {
        EngineTest::SetUp();
        scene = std::make_shared<Scene>();
        for (int i = 0; i < 10; ++i)
            items.push_back(std::make_shared<ColorLayer>(Color4B{10, 20, 30, 250}, Size{240, 140}));
        carousel = PaiScene_rank::create(std::nullopt, items, 200, 150, 0, 600, 400);
        scene->addChild(carousel);
        Director::get().runWithScene(scene);
        advance(0);
    }
    Node& strip() { return *carousel->scrollLayer(); }
    double stripX() { return strip().getPositionX(); }
    // The view centre c for a given strip x.
    void placeStripAtCentre(double c) { strip().setPositionX(300 - c); }
    // A drag on the strip from view x 300 by `dx`, released and left to settle.
    void dragBy(double dx) {
        touchDown(1, 450, 200);
        touchMove(1, 450 + dx, 200);
        touchUp(1, 450 + dx, 200);
    }
};

TEST_F(CarouselTest, StripAndItemsFollowTheLayout) {
    EXPECT_EQ(carousel->bottomLayerWidth, 4560);
    EXPECT_EQ(strip().getContentSize().width, 4560);
    EXPECT_EQ(strip().getContentSize().height, 140);
    EXPECT_EQ(strip().getPosition(), (Vec2{0, 130}));  // items centred in the 400 px view
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(items[k]->getPosition(), (Vec2{440.0 * k + 180, 0}));
    }
    EXPECT_EQ(carousel->nowItemIndex(), 1);
}

TEST_F(CarouselTest, SlotsOwnTheirViewCentresAndBordersBelongToTheEarlierItem) {
    struct Case {
        double c;
        int index;
    };
    // Item k owns 440k + 80 .. 440k + 520; the first reaches left to −100.
    for (Case cs : std::vector<Case>{{-100, 1},
                                     {80, 1},
                                     {520, 1},
                                     {520.001, 2},
                                     {600, 2},
                                     {960, 2},
                                     {961, 3},
                                     {440.0 * 9 + 80, 9},
                                     {440.0 * 9 + 520, 10},
                                     {440.0 * 9 + 521, 10},  // beyond the last slot
                                     {9000, 10}}) {
        SCOPED_TRACE(cs.c);
        placeStripAtCentre(cs.c);
        EXPECT_EQ(carousel->nowItemIndex(), cs.index);
        EXPECT_EQ(carousel->nowItem(), items[cs.index - 1].get());
    }
    // Pulled right past the first item: c below −100 with the strip x above 0.
    placeStripAtCentre(-150);
    EXPECT_GT(stripX(), 0);
    EXPECT_EQ(carousel->nowItemIndex(), 1);
}

TEST_F(CarouselTest, ReleaseSnapsToTheNearestItemOverHalfASecond) {
    testsupport::TraceCapture trace;
    dragBy(-300);
    EXPECT_EQ(stripX(), -300);
    advance(0.25);
    EXPECT_NEAR(stripX(), -370, 1e-9);  // halfway through the −140 px move
    advance(0.25);
    EXPECT_EQ(stripX(), -440);
    EXPECT_EQ(carousel->nowItemIndex(), 2);
    auto events = trace.of("carousel");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["op"], "drag");
    EXPECT_EQ(events[0]["x"], -300);
    EXPECT_EQ(events[1]["op"], "snap");
    EXPECT_EQ(events[1]["to"], -440);
    EXPECT_EQ(events[1]["index"], 2);
    EXPECT_EQ(events[2]["op"], "rest");
    EXPECT_EQ(events[2]["x"], -440);
    EXPECT_DOUBLE_EQ(events[2]["t"].get<double>() - events[1]["t"].get<double>(), 0.5);
}

TEST_F(CarouselTest, EndsOfTheStripGiveTheFirstAndLastItem) {
    dragBy(-6000);  // far left: past the last slot
    EXPECT_EQ(carousel->nowItemIndex(), 10);
    advance(1);
    EXPECT_EQ(stripX(), -440 * 9);
    carousel->next();
    advance(1);
    EXPECT_EQ(carousel->nowItemIndex(), 10);
    EXPECT_EQ(stripX(), -440 * 9);
    carousel->pre();
    advance(1);
    EXPECT_EQ(carousel->nowItemIndex(), 9);
    EXPECT_EQ(stripX(), -440 * 8);

    carousel->setItemByIndexWithOutAni(1);
    dragBy(500);  // right past the first item
    EXPECT_EQ(carousel->nowItemIndex(), 1);
    advance(1);
    EXPECT_EQ(stripX(), 0);
    carousel->pre();
    advance(1);
    EXPECT_EQ(stripX(), 0);
}

TEST_F(CarouselTest, DragThresholdAndTheZeroDxRule) {
    // One move from the reference point: dx 0 first becomes (1, dy + 1); then a squared
    // length below 3 is ignored, anything else moves the strip by dx.
    struct Case {
        double dx, dy;
        double moved;  // 0: ignored
    } cases[] = {
        {0, 5, 1},     // (1, 6)
        {0, -1, 0},    // (1, 0): 1
        {0, 0, 0},     // (1, 1): 2
        {0, 1, 1},     // (1, 2): 5
        {1, 1, 0},     // 2: below 3, though not below 2
        {1, -1, 0},    // 2
        {-1, 1, 0},    // 2
        {1, 0, 0},     // 1
        {2, 0, 2},     // 4
        {-2, 0, -2},   // 4
        {-1, -2, -1},  // 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        strip().stopAllActions();
        strip().setPositionX(0);
        touchDown(1, 450, 200);
        touchMove(1, 450 + c.dx, 200 + c.dy);
        EXPECT_EQ(stripX(), c.moved);
        // An ignored move keeps the reference point; an accepted one takes the new one.
        EXPECT_EQ(carousel->touchStart,
                  c.moved == 0 ? (Vec2{450, 200}) : (Vec2{450 + c.dx, 200 + c.dy}));
        touchUp(1, 450 + c.dx, 200 + c.dy);
    }
}

TEST_F(CarouselTest, SmallMovesAddUpUntilTheyReachTheThreshold) {
    touchDown(1, 450, 205);
    // 1 px moves add up until the squared distance from the reference point reaches 3.
    touchMove(1, 451, 205);  // 1
    EXPECT_EQ(stripX(), 0);
    touchMove(1, 452, 205);  // 4 ≥ 3: moves by the accumulated 2 px
    EXPECT_EQ(stripX(), 2);
    EXPECT_EQ(carousel->touchStart, (Vec2{452, 205}));
    touchMove(1, 453, 206);  // (1, 1) from the new reference: 2, ignored
    touchMove(1, 454, 206);  // (2, 1): 5, moves 2
    EXPECT_EQ(stripX(), 4);
    touchUp(1, 454, 206);
}

TEST_F(CarouselTest, NextDuringASnapStartsFromWhereTheStripIsNow) {
    carousel->next();  // 1 → 2: 0 → −440
    advance(0.1);      // still near item 1
    ASSERT_GT(stripX(), -220);
    carousel->next();  // the current item is still 1, so again towards item 2
    advance(0.5);
    EXPECT_EQ(stripX(), -440);
    EXPECT_EQ(carousel->nowItemIndex(), 2);

    carousel->next();  // 2 → 3
    advance(0.4);
    ASSERT_LT(stripX(), -660);  // past the border: item 3 is current
    carousel->next();           // 3 → 4
    advance(0.5);
    EXPECT_EQ(stripX(), -440 * 3);
}

TEST_F(CarouselTest, SetItemByIndexAndItsRefusals) {
    carousel->setItemByIndexWithOutAni(7);
    EXPECT_EQ(stripX(), -440 * 6);
    carousel->setItemByIndex(3);
    advance(0.5);
    EXPECT_EQ(stripX(), -440 * 2);
    testsupport::ConsoleCapture console;
    for (int bad : {0, 11, -1}) {
        carousel->setItemByIndex(bad);
        carousel->setItemByIndexWithOutAni(bad);
    }
    advance(1);
    EXPECT_EQ(stripX(), -440 * 2);
    EXPECT_EQ(console.lines.size(), 6u);
    EXPECT_TRUE(console.contains("PaiScene_rank: no item 11 of 10"));
}

TEST_F(CarouselTest, TouchesOutsideTheViewDoNotReachTheStrip) {
    touchDown(1, 900, 200);  // on the strip's box but right of the 150..750 view
    touchMove(1, 700, 200);
    touchUp(1, 700, 200);
    EXPECT_EQ(stripX(), 0);
}

TEST(CarouselBuild, NoItemsIsAClearFailure) {
    testsupport::ConsoleCapture console;
    EXPECT_EQ(PaiScene_rank::create(std::nullopt, {}, 200, 150, 0, 600, 400), nullptr);
    EXPECT_EQ(console.lines, std::vector<std::string>{"PaiScene_rank item==nil"});
}

}  // namespace
