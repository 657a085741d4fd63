// Skull shots: the two low bounces, the growth until the first and the pace from the runner's
// speed (the hit box and the halt with the other entities, in EntityRulesTest).
#include "game/Bullet.h"
#include "tests/game/HazardFixture.h"

namespace {

using hazardtest::HazardTest;

using BulletTest = HazardTest;

TEST_F(BulletTest, TwoBouncesFromY300) {
    auto shot = fire(200, 300);
    EXPECT_EQ(shot->speedX, 350);
    struct Mark {
        int tick;
        const char* dir;
        int time;
        double y;  // NaN: not checked
        double scale;
    };
    const double any = std::nan("");
    // At 0.016 s a tick the shot moves 3.2 px vertically and grows by 0.02. From 300 it is at
    // 200.8 after 31 ticks; tick 32 reaches 197.6, which counts the first bounce and ends the
    // growth at 1.64. It rises to 252.0 at tick 49, then falls to its second bounce at tick 66.
    const Mark marks[] = {
        {1, "down", 0, 296.8, 1.02},  {31, "down", 0, 200.8, 1.62}, {32, "up", 1, 197.6, 1.64},
        {33, "up", 1, 200.8, 1.64},   {48, "up", 1, 248.8, 1.64},   {49, "down", 1, 252.0, 1.64},
        {65, "down", 1, 200.8, 1.64}, {66, "", 2, any, 1.64},
    };
    int tick = 0;
    for (const Mark& m : marks) {
        // Marks hold absolute ticks, so they must stay in ascending order; only the difference is
        // run.
        ticks(m.tick - tick);
        tick = m.tick;
        EXPECT_EQ(shot->time, m.time) << "tick " << m.tick;
        EXPECT_NEAR(shot->scale, m.scale, 1e-9) << "tick " << m.tick;
        EXPECT_EQ(shot->getScale(), shot->scale);
        // The second bounce removes the shot; skipping the rest also keeps the NaN out of
        // EXPECT_NEAR, which it would fail.
        if (m.time >= 2) {
            EXPECT_TRUE(game::runState().bulletThings.empty());
            EXPECT_EQ(shot->getParent(), nullptr);
            continue;
        }
        ASSERT_EQ(game::runState().bulletThings.size(), 1u) << "tick " << m.tick;
        EXPECT_STREQ(game::dirName(shot->dir), m.dir) << "tick " << m.tick;
        EXPECT_NEAR(shot->y, m.y, 1e-9) << "tick " << m.tick;
        EXPECT_NEAR(shot->x, 200 + 5.6 * m.tick, 1e-9) << "tick " << m.tick;
        EXPECT_EQ(shot->getPosition(), (engine::Vec2{shot->x, shot->y}));
    }
}

TEST_F(BulletTest, PaceFollowsTheRunnersSpeed) {
    auto shot = fire(200, 300);
    ticks(1);
    // The new speed counts from the very next tick: 350 * 0.016 = 5.6 px, then 450 * 0.016 = 7.2
    // px.
    hero().speed = 400;
    ticks(1);
    EXPECT_EQ(shot->speedX, 450);
    EXPECT_NEAR(shot->x, 200 + 5.6 + 7.2, 1e-9);
}

}  // namespace
