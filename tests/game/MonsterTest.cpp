// The pursuer: its step and clamp behind the runner, the catch, and the one shot timer of the
// program that every pursuer feeds.
#include "game/Bullet.h"
#include "game/Monster.h"
#include "tests/game/HazardFixture.h"

namespace {

using hazardtest::HazardTest;

class MonsterTest : public HazardTest {
protected:
    // A pursuer that does not gain on the standing runner, so that it never catches it.
    std::shared_ptr<game::Monster> standing(double x) {
        auto m = pursuer(x);
        m->fixSpeed = 0;
        m->speed = 0;
        return m;
    }
    // Ticks until the first skull shot appears; 0 if none within `limit`.
    int ticksToFirstShot(int limit) {
        for (int i = 1; i <= limit; ++i) {
            ticks(1);
            if (!game::runState().bulletThings.empty()) return i;
        }
        return 0;
    }
};

TEST_F(MonsterTest, ConstructionSetsTheFieldsButNeitherPlacesNorAddsIt) {
    game::Monster m(world.get());
    EXPECT_EQ(m.x, 170);
    EXPECT_EQ(m.y, 300);
    EXPECT_EQ(m.fixSpeed, 80);
    EXPECT_EQ(m.speed, 80);
    EXPECT_EQ(m.getScale(), 1);
    EXPECT_EQ(m.getParent(), nullptr);
    EXPECT_EQ(m.getPosition(), (engine::Vec2{0, 0}));
    EXPECT_EQ(m.getRect(), (engine::Rect{120, 250, 100, 100}));
}

TEST_F(MonsterTest, StepsAtItsOwnSpeedAndNeverTrailsByMoreThan280Px) {
    struct Case {
        double startX;
        double afterOneTick;
    };
    // The runner stands at x 450.
    const Case cases[] = {
        {150, 170}, {-1000, 170}, {168.72, 170}, {169, 170.28}, {100 + 169.28, 100 + 170.56}};
    for (const Case& c : cases) {
        auto m = pursuer(c.startX);
        ticks(1);
        EXPECT_NEAR(m->x, c.afterOneTick, 1e-9) << "from " << c.startX;
        EXPECT_EQ(m->getPositionX(), m->x);
        EXPECT_EQ(m->getPositionY(), 300) << "the displayed y is not touched";
        m->removeFromParent();
    }
}

TEST_F(MonsterTest, SpeedIsForOneStepOnly) {
    hero().x = 1000;
    auto m = pursuer(800);
    m->speed = 500;
    ticks(1);
    EXPECT_NEAR(m->x, 808, 1e-9);
    EXPECT_EQ(m->speed, 80);
    ticks(1);
    EXPECT_NEAR(m->x, 809.28, 1e-9);
}

// A catch puts the runner back at 450 and the pursuer at 170 before the death, so the splash
// shows where the runner started.
TEST_F(MonsterTest, CatchResetsBothAndKillsTheRunner) {
    testsupport::TraceCapture trace;
    hero().x = 1000;
    auto m = pursuer(1000 - 9 - 1.28);
    ticks(1);
    EXPECT_FALSE(game::runState().gameRun);
    EXPECT_EQ(hero().x, 450);
    EXPECT_EQ(m->x, 170);
    auto died = trace.of("died");
    ASSERT_EQ(died.size(), 1u);
    EXPECT_EQ(died[0]["x"], 450);
    std::shared_ptr<engine::Node> splash;
    for (const auto& c : world->getChildren()) {
        if (c != m && c->getLocalZOrder() == 3) splash = c;
    }
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->getPosition(), (engine::Vec2{480, 140}));
    advance(1.0);
    EXPECT_EQ(world->gameOvers, 1);
    EXPECT_EQ(m->x, 170) << "nothing moves while the run is over";
}

TEST_F(MonsterTest, CatchesByBoxOrWithin10Px) {
    struct Case {
        double y;    // the pursuer's logical y
        double gap;  // px from the pursuer's x to the runner's after the step
        bool caught;
    };
    hero().x = 1000;
    engine::Rect heroBox = hero().getRect();
    double boxGap =
        hero().x - (heroBox.x - 45);  // the pursuer's box reaches 5 px into the runner's
    ASSERT_GT(boxGap, 11);
    const Case cases[] = {
        {300, boxGap, true},  // boxes meet
        {300, boxGap + 10, false},
        {460, boxGap, false},  // well above the runner's box
        {460, 9, true},        // close enough whatever the boxes
        {460, 11, false},
    };
    for (const Case& c : cases) {
        // A fresh runner each time: one that has died once does not die again.
        world->hero = std::make_shared<game::Hero>(world.get());
        game::runState().gameRun = true;
        hero().x = 1000;
        auto m = pursuer(1000 - c.gap - 1.28);
        m->y = c.y;
        ticks(1);
        EXPECT_EQ(!game::runState().gameRun, c.caught) << "y " << c.y << " gap " << c.gap;
        m->removeFromParent();
    }
}

TEST_F(MonsterTest, FiresEvery4SecondsFromItsLogicalPosition) {
    hero().x = 10000;
    auto m = standing(9000);
    m->setPositionY(420);
    EXPECT_EQ(ticksToFirstShot(260), 250);
    ASSERT_EQ(game::runState().bulletThings.size(), 1u);
    const auto& shot = *game::runState().bulletThings[0];
    EXPECT_EQ(shot.x, m->x);
    EXPECT_EQ(shot.y, 300) << "the logical y, not the sprite's";
    EXPECT_EQ(shot.getPosition(), (engine::Vec2{m->x, 300}));
    EXPECT_EQ(shot.getParent(), world.get());
    EXPECT_EQ(shot.getLocalZOrder(), 3);
    EXPECT_NEAR(game::Monster::shootTime, 0, 1e-12);
    EXPECT_EQ(ticksToFirstShot(0), 0);
    int more = 0;
    for (int i = 0; i < 750; ++i) {
        size_t before = game::runState().bulletThings.size();
        ticks(1);
        more += game::runState().bulletThings.size() > before;
    }
    EXPECT_EQ(more, 3);
}

TEST_F(MonsterTest, TwoPursuersFireTwiceAsOften) {
    hero().x = 10000;
    auto first = standing(9000);
    auto second = standing(9100);
    int shots = 0;
    int firstShotTick = 0;
    for (int i = 1; i <= 1000; ++i) {
        size_t before = game::runState().bulletThings.size();
        ticks(1);
        if (game::runState().bulletThings.size() > before) {
            ++shots;
            if (!firstShotTick) firstShotTick = i;
        }
    }
    EXPECT_EQ(firstShotTick, 125);
    EXPECT_EQ(shots, 8);
}

TEST_F(MonsterTest, TimerCarriesOverFromEarlierPursuers) {
    hero().x = 10000;
    auto first = standing(9000);
    ticks(100);
    first->removeFromParent();
    EXPECT_NEAR(game::Monster::shootTime, 1.6, 1e-9);
    auto second = standing(9000);
    EXPECT_EQ(ticksToFirstShot(260), 150);
}

TEST_F(MonsterTest, TimerRunsInTheTickOfACatch) {
    hero().x = 1000;
    game::Monster::shootTime = 3.99;
    auto m = pursuer(1000 - 5);
    ticks(1);
    EXPECT_FALSE(game::runState().gameRun);
    ASSERT_EQ(game::runState().bulletThings.size(), 1u);
    EXPECT_EQ(game::runState().bulletThings[0]->x, 170) << "fired from where the catch put it";
}

}  // namespace
