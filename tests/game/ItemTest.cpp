// Floating items: the step drawn by the score, bobbing between the bounds of their type and
// the move-out (the halt, the removal behind the view and the hit box in EntityRulesTest).
#include "game/Item.h"
#include "tests/game/HazardFixture.h"

#include <algorithm>

namespace {

using hazardtest::HazardTest;
using ItemTest = HazardTest;

// Checks how a floating item draws its step and direction when it is built, turns at the bounds of
// its type and leaves the run on moveOut. The drawing tests build bare items; the movement tests
// use makeItem, which places the item, adds it to the world and enters it in the run's itemThings.
// Those that follow the bobbing then fix speedY and runDir by hand, so that the path over the
// ticks can be worked out.
std::shared_ptr<game::Item> makeItem(hazardtest::TestWorld& world, double x, double y,
                                     const std::string& type) {
    auto item = std::make_shared<game::Item>(&world, x, y, type);
    item->setPosition(x, y);
    world.addChild(item, 0);
    game::runState().itemThings.push_back(item);
    return item;
}

TEST_F(ItemTest, StepComesFromTheBandOfTheScoreAtConstruction) {
    struct Band {
        int score, low, high;
    };
    // Scores come in pairs on both sides of an edge: 5 and 6, 9 and 10, 14 and 15. The 40 shows
    // that the last band goes on.
    const Band bands[] = {{0, 3, 8},   {5, 3, 8},   {6, 4, 10},  {9, 4, 10},
                          {10, 5, 13}, {14, 5, 13}, {15, 6, 14}, {40, 6, 14}};
    for (const Band& b : bands) {
        game::runState().scoreNumber = b.score;
        int lowest = 1000, highest = -1000;
        // The widest band holds nine steps, so with an even draw 300 items all but surely hit both
        // ends, which the equal checks below demand.
        for (int i = 0; i < 300; ++i) {
            game::Item item(world.get(), 0, 0, "sky");
            EXPECT_EQ(item.speedY, static_cast<int>(item.speedY)) << "whole px per tick";
            lowest = std::min(lowest, static_cast<int>(item.speedY));
            highest = std::max(highest, static_cast<int>(item.speedY));
        }
        EXPECT_EQ(lowest, b.low) << "score " << b.score;
        EXPECT_EQ(highest, b.high) << "score " << b.score;
    }
}

TEST_F(ItemTest, DirectionIsDrawnEitherWay) {
    int up = 0;
    // Each comparison adds 0 or 1. A fair draw gives about 50 with a deviation of 5, so the limits
    // lie six deviations off.
    for (int i = 0; i < 100; ++i)
        up += game::Item(world.get(), 0, 0, "sky").runDir == game::VerticalDir::up;
    EXPECT_GT(up, 20);
    EXPECT_LT(up, 80);
}

// Each type bobs between its bounds, past them by less than one step, and turns after the
// move has been shown.
TEST_F(ItemTest, BobsBetweenTheBoundsOfItsType) {
    struct Case {
        const char* type;
        double startY, low, high;
    };
    const Case cases[] = {{"sky", 620, 500, 750}, {"ground", -90, -200, 0}};
    for (const Case& c : cases) {
        auto item = makeItem(*world, 600, c.startY, c.type);
        item->speedY = 7;
        item->runDir = game::VerticalDir::up;
        double lowest = c.startY, highest = c.startY;
        int turns = 0;
        game::VerticalDir dir = item->runDir;
        // Worked for "sky": 620 rises by 7 to 753 in 19 ticks and turns, then each leg to 494 or
        // back takes 37 ticks, which gives 11 turns in 400 ticks.
        for (int i = 0; i < 400; ++i) {
            ticks(1);
            ASSERT_EQ(item->getPositionY(), item->y);
            lowest = std::min(lowest, item->y);
            highest = std::max(highest, item->y);
            if (item->runDir != dir) {
                ++turns;
                dir = item->runDir;
                // The tick that turns is the one that reached the bound.
                EXPECT_TRUE(item->y >= c.high || item->y <= c.low) << c.type << " y " << item->y;
            }
        }
        EXPECT_GE(turns, 10) << c.type;
        EXPECT_LE(lowest, c.low) << c.type;
        EXPECT_GT(lowest, c.low - 7) << c.type;
        EXPECT_GE(highest, c.high) << c.type;
        EXPECT_LT(highest, c.high + 7) << c.type;
        item->remove();
    }
}

TEST_F(ItemTest, OtherTypesNeverTurn) {
    auto item = makeItem(*world, 600, 300, "cloud");
    item->speedY = 5;
    item->runDir = game::VerticalDir::down;
    ticks(200);
    EXPECT_EQ(item->runDir, game::VerticalDir::down);
    // The way from 300 down to -700 crosses 0 and -200, where a "ground" item would turn.
    EXPECT_DOUBLE_EQ(item->y, 300 - 200 * 5);
}

TEST_F(ItemTest, MoveOutSendsTheItemOffAndRemovesItEvenWhileStopped) {
    struct Case {
        const char* type;
        double dy;
    };
    for (const Case c : {Case{"sky", 600}, Case{"ground", -600}, Case{"other", -600}}) {
        auto item = makeItem(*world, 600, 100, c.type);
        game::runState().gameRun = false;
        item->moveOut();
        EXPECT_TRUE(item->isStop);
        // Half the time gives half the way: "sky" stands at 400, the two others at -200.
        advance(0.5);
        EXPECT_DOUBLE_EQ(item->getPositionY(), 100 + c.dy / 2) << c.type;
        EXPECT_EQ(item->y, 100) << "the field keeps its value";
        ASSERT_EQ(game::runState().itemThings.size(), 1u);
        // The periodic update does nothing any more, whatever the run does.
        game::runState().gameRun = true;
        // The second half ends the move. The local pointer keeps the item alive for the checks
        // after its removal.
        advance(0.5);
        EXPECT_TRUE(game::runState().itemThings.empty()) << c.type;
        EXPECT_EQ(item->getParent(), nullptr);
        EXPECT_EQ(item->y, 100);
    }
}

}  // namespace
