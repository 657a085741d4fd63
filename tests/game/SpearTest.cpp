// Bobbing spears: turning at the top and the bottom and the 0.3 s rest as the spear's own
// timer (the removal behind the view and the hit box in EntityRulesTest).
#include "game/Spear.h"
#include "tests/game/HazardFixture.h"

namespace {

using hazardtest::HazardTest;

class SpearTest : public HazardTest {
protected:
    // A spear at (600, y) with known speed and bottom.
    std::shared_ptr<game::Spear> spearAt(double y, game::VerticalDir dir, double speedY = 150,
                                         double downValue = 100) {
        auto spear = std::make_shared<game::Spear>(world.get(), 600, y);
        spear->dir = dir;
        spear->speedY = speedY;
        spear->downValue = downValue;
        place(spear, 0);
        game::runState().spearThings.push_back(spear);
        return spear;
    }
};

TEST_F(SpearTest, RandomFieldsStayInTheirRanges) {
    int up = 0;
    double speedLow = 1e9, speedHigh = 0, downLow = 1e9, downHigh = 0;
    for (int i = 0; i < 500; ++i) {
        game::Spear s(world.get(), 0, 0);
        up += s.dir == game::VerticalDir::up;
        EXPECT_EQ(s.upValue, 180);
        EXPECT_EQ(s.speedY, static_cast<int>(s.speedY));
        EXPECT_EQ(s.downValue, static_cast<int>(s.downValue));
        speedLow = std::min(speedLow, s.speedY);
        speedHigh = std::max(speedHigh, s.speedY);
        downLow = std::min(downLow, s.downValue);
        downHigh = std::max(downHigh, s.downValue);
    }
    EXPECT_GT(up, 150);
    EXPECT_LT(up, 350);
    EXPECT_EQ(speedLow, 100);
    EXPECT_EQ(speedHigh, 200);
    EXPECT_EQ(downLow, 90);
    EXPECT_EQ(downHigh, 110);
}

TEST_F(SpearTest, BuiltAboveTheTopMovesDownFirst) {
    for (auto dir : {game::VerticalDir::up, game::VerticalDir::down}) {
        auto spear = spearAt(200, dir);
        ticks(1);
        EXPECT_EQ(spear->dir, game::VerticalDir::down);
        EXPECT_DOUBLE_EQ(spear->y, 200 - 150 * 0.016) << game::dirName(dir);
        EXPECT_EQ(spear->getPosition(), (engine::Vec2{600, spear->y}));
        spear->remove();
    }
}

TEST_F(SpearTest, TurnsAtTheTopAtOnceAndRestsAtTheBottom) {
    auto spear = spearAt(150, game::VerticalDir::up, 200);  // 3.2 px a tick
    double top = 150, bottom = 150;
    int rests = 0;
    bool wasStopped = false;
    for (int i = 0; i < 600; ++i) {
        ticks(1);
        top = std::max(top, spear->y);
        bottom = std::min(bottom, spear->y);
        if (spear->isStop && !wasStopped) ++rests;
        wasStopped = spear->isStop;
    }
    EXPECT_GE(top, 180);
    EXPECT_LT(top, 180 + 3.2);
    // The turn at the bottom comes with one step up, so the spear never goes below its bound
    // by more than one step.
    EXPECT_LE(bottom, 100);
    EXPECT_GT(bottom, 100 - 3.2);
    EXPECT_GE(rests, 3);
}

// Every tick that finds the spear at or below its bottom makes one step up and starts a rest
// of 0.3 s: 18 ticks of nothing, and the 19th tick after it moves again.
TEST_F(SpearTest, BelowItsBottomItRestsAfterEveryStep) {
    auto spear = spearAt(80, game::VerticalDir::down);
    std::vector<int> moves;
    double y = spear->y;
    for (int tick = 1; tick <= 60; ++tick) {
        ticks(1);
        if (spear->y != y) moves.push_back(tick);
        y = spear->y;
        EXPECT_EQ(spear->dir, game::VerticalDir::up);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 20, 39, 58}));
    EXPECT_DOUBLE_EQ(spear->y, 80 + 4 * 2.4);
}

TEST_F(SpearTest, RestMayEndDuringAPause) {
    auto spear = spearAt(80, game::VerticalDir::down);
    ticks(1);
    ASSERT_TRUE(spear->isStop);
    double y = spear->y;
    game::runState().gameRun = false;
    ticks(25);
    EXPECT_FALSE(spear->isStop) << "the rest runs on while the run is stopped";
    EXPECT_EQ(spear->y, y);
    game::runState().gameRun = true;
    ticks(1);
    EXPECT_DOUBLE_EQ(spear->y, y + 2.4) << "moves on the first tick after the resume";
}

TEST_F(SpearTest, RestEndsWithTheSpear) {
    auto spear = spearAt(80, game::VerticalDir::down);
    ticks(1);
    ASSERT_TRUE(spear->isStop);
    spear->remove();
    EXPECT_TRUE(game::runState().spearThings.empty());
    EXPECT_EQ(spear->getNumberOfRunningActions(), 0u);
    ticks(30);
    EXPECT_TRUE(spear->isStop);
}

}  // namespace
