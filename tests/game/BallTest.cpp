// Pendulum balls and their ropes: the swing on the circle, the turn past 170 px, the rope
// that follows its ball and outlives it.
#include "game/Ball.h"
#include "game/Line.h"
#include "tests/game/HazardFixture.h"

#include <cmath>
#include <numbers>

namespace {

using hazardtest::HazardTest;

constexpr double pivotX = hazardtest::kPivotX;
constexpr double pivotY = hazardtest::kPivotY;
constexpr double radius = hazardtest::kRopeLength;

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}
double sinDeg(double d) {
    return std::sin(d * std::numbers::pi / 180);
}

using BallTest = HazardTest;

// hang() overwrites `dir`, so the constructor's random choice shows only on balls built directly.
TEST_F(BallTest, FieldsStartFromThePivot) {
    auto ball = hang(0, game::Ball::Dir::forward);
    EXPECT_EQ(ball->forwardX, pivotX + 170);
    EXPECT_EQ(ball->backX, pivotX - 170);
    EXPECT_EQ(ball->angleSpeed, 1);
    int forward = 0;
    for (int i = 0; i < 100; ++i) {
        forward +=
            game::Ball(world.get(), pivotX, pivotY, radius, pivotX, pivotY - radius, 0).dir ==
            game::Ball::Dir::forward;
    }
    // Any count from 21 to 79 passes: wide enough for chance, but a constructor that nearly always
    // picks one way fails.
    EXPECT_GT(forward, 20);
    EXPECT_LT(forward, 80);
}

// The angle is changed before the new x is worked out from it.
TEST_F(BallTest, FirstStepUsesTheChangedAngle) {
    struct Case {
        double offset;
        game::Ball::Dir dir;
        double angleChange;
    };
    using Dir = game::Ball::Dir;
    // The angle has no sign: it grows by 1 degree moving away from the pivot's vertical and
    // shrinks moving towards it, on either side. At 100 px it is 30, so forward gives 31 (x about
    // 703.0) and back gives 29 (x about 697.0).
    const Case cases[] = {{0, Dir::forward, +1}, {0, Dir::back, +1},       {100, Dir::forward, +1},
                          {100, Dir::back, -1},  {-100, Dir::forward, -1}, {-100, Dir::back, +1}};
    for (const Case& c : cases) {
        auto ball = hang(c.offset, c.dir);
        double angle = ball->angle + c.angleChange;
        ticks(1);
        EXPECT_NEAR(ball->angle, angle, 1e-9) << c.offset << " " << game::Ball::dirName(c.dir);
        // Straight below the pivot the direction alone picks the side: forward goes to x about
        // 603.5, back to about 596.5.
        bool right = c.dir == Dir::forward ? c.offset >= 0 : c.offset > 0;
        double x = pivotX + (right ? 1 : -1) * radius * sinDeg(angle);
        EXPECT_NEAR(ball->x, x, 1e-9) << c.offset << " " << game::Ball::dirName(c.dir);
        EXPECT_NEAR(ball->y, pivotY - std::sqrt(radius * radius - (x - pivotX) * (x - pivotX)),
                    1e-9);
        EXPECT_EQ(ball->getPosition(), (engine::Vec2{ball->x, ball->y}));
        ball->remove();
    }
}

TEST_F(BallTest, SwingsOutTo171Point8AndBack) {
    // 170 px is about 58.2 degrees; one more step makes 59.2, and 200 * sin(59.2) is about 171.8.
    // The turn comes on the tick after that, and its step back lands on 170 again.
    auto ball = hang(170, game::Ball::Dir::forward);
    ticks(1);
    EXPECT_NEAR(ball->x - pivotX, 171.8, 0.05);
    EXPECT_EQ(ball->dir, game::Ball::Dir::forward);
    ticks(1);
    EXPECT_EQ(ball->dir, game::Ball::Dir::back);
    EXPECT_NEAR(ball->x - pivotX, 170, 1e-9);

    // A few full swings: both sides reach about 171.8 px, never more, always on the circle.
    double left = 0, right = 0;
    int turns = 0;
    game::Ball::Dir dir = ball->dir;
    for (int i = 0; i < 1000; ++i) {
        ticks(1);
        left = std::min(left, ball->x - pivotX);
        right = std::max(right, ball->x - pivotX);
        double dx = ball->x - pivotX;
        ASSERT_NEAR(std::hypot(dx, pivotY - ball->y), radius, 1e-9);
        // The circle check alone would accept the mirrored point above the pivot. At 60 degrees y
        // is 400, just higher than the swing's top at 59.2 degrees.
        ASSERT_LE(ball->y, pivotY - radius * std::cos(60 * std::numbers::pi / 180));
        if (ball->dir != dir) {
            ++turns;
            dir = ball->dir;
        }
    }
    EXPECT_GE(turns, 4);
    // The steps need not land on exactly 170 px on both sides, hence the 1 px of slack. The outer
    // bounds are tight because one step from 170 px or less cannot pass 171.9.
    EXPECT_NEAR(left, -171.8, 1.0);
    EXPECT_GT(left, -171.9);
    EXPECT_NEAR(right, 171.8, 1.0);
    EXPECT_LT(right, 171.9);
}

TEST_F(BallTest, BackFromTheLimitSwingsBackAtOnce) {
    auto ball = hang(170, game::Ball::Dir::back);
    ticks(1);
    EXPECT_LT(ball->x - pivotX, 170);
    EXPECT_NEAR(ball->angle, degrees(std::asin(170 / radius)) - 1, 1e-9);
}

TEST_F(BallTest, RopePointsAtItsBall) {
    auto ball = hang(0, game::Ball::Dir::forward);
    auto rope = ropeOf(ball);
    // Anchored at its top middle, the rope turns about the pivot, and its lower end is local
    // (width / 2, 0).
    EXPECT_EQ(rope->getAnchorPoint(), (engine::Vec2{0.5, 1}));
    for (int i = 0; i < 300; ++i) {
        ticks(1);
        // Clockwise is positive: a ball on the right needs the rope turned anticlockwise.
        double expected = ball->x > pivotX ? -ball->angle : ball->angle;
        ASSERT_EQ(rope->getRotation(), expected) << "tick " << i + 1;
        // The rope's lower end points at the ball.
        double length = rope->getContentSize().height;
        engine::Vec2 end = rope->convertToWorldSpace({rope->getContentSize().width / 2, 0});
        // Scaling by length / radius keeps the check valid for a rope image of another height; at
        // 200 px the end meets the ball's centre.
        ASSERT_NEAR(end.x, pivotX + (ball->x - pivotX) * length / radius, 1e-6);
        ASSERT_NEAR(end.y, pivotY + (ball->y - pivotY) * length / radius, 1e-6);
    }
    EXPECT_EQ(rope->getPosition(), (engine::Vec2{pivotX, pivotY})) << "nothing moves the rope";
}

TEST_F(BallTest, BallAndRopeLeaveByTheirOwnTests) {
    // The ball starts at x 440, so with nowX at 560 it is already 120 px behind, while the pivot
    // at 600 is still ahead.
    auto ball = hang(-160, game::Ball::Dir::back);
    auto rope = ropeOf(ball);
    // The ball is more than 100 px behind the view, its pivot is not.
    game::runState().nowX = pivotX - 100 + 60;
    ticks(1);
    EXPECT_TRUE(game::runState().ballThings.empty());
    EXPECT_EQ(ball->getParent(), nullptr);
    ASSERT_EQ(game::runState().lineThings.size(), 1u);

    // The rope keeps the ball's last values and stands still.
    double rotation = rope->getRotation();
    // Left of the pivot the rotation equals the angle, without a minus. The test's own pointer
    // keeps the removed ball readable.
    EXPECT_EQ(rotation, ball->angle);
    ticks(50);
    EXPECT_EQ(rope->getRotation(), rotation);
    EXPECT_EQ(game::runState().lineThings.size(), 1u);

    game::runState().nowX = pivotX + 100;
    ticks(1);
    EXPECT_EQ(game::runState().lineThings.size(), 1u) << "exactly 100 px behind stays";
    game::runState().nowX = pivotX + 100.5;
    ticks(1);
    EXPECT_TRUE(game::runState().lineThings.empty());
    EXPECT_EQ(rope->getParent(), nullptr);
}

}  // namespace
