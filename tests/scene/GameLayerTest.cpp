// The world layer of a run: what a run starts with, the spawn rule, the ground swap, and the
// camera that keeps the runner at one place on the screen.
#include "tests/scene/RunSceneFixture.h"

#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"

#include <algorithm>
#include <vector>

namespace {

using runtest::RunSceneTest;
using GameLayerTest = RunSceneTest;

TEST_F(GameLayerTest, RunStartsWithTheRunnerTheGroundAndTwoPairs) {
    const game::RunState& run = game::runState();
    EXPECT_TRUE(run.gameRun);
    EXPECT_EQ(run.nowX, 0);
    EXPECT_EQ(run.scoreNumber, 0);
    EXPECT_EQ(world().getPosition(), (engine::Vec2{0, 0}));
    EXPECT_EQ(hero().getPosition(), (engine::Vec2{450, 190}));
    EXPECT_EQ(hero().getLocalZOrder(), 4);
    EXPECT_EQ(world().ground1->getPosition(), (engine::Vec2{568, 100}));
    EXPECT_EQ(world().ground2->getPosition(), (engine::Vec2{1704, 100}));

    ASSERT_EQ(run.beltThings.size(), 2u);
    ASSERT_EQ(run.spineThings.size(), 2u);
    const double beltX[] = {1020, 1400};
    for (size_t i = 0; i < 2; ++i) {
        const auto& belt = *run.beltThings[i];
        const auto& spine = *run.spineThings[i];
        EXPECT_EQ(belt.getPosition(), (engine::Vec2{beltX[i], 188}));
        EXPECT_EQ(belt.x, beltX[i]);
        EXPECT_EQ(spine.x, beltX[i] + 200);
        EXPECT_EQ(spine.y, 218);
        EXPECT_EQ(spine.getPosition(), (engine::Vec2{beltX[i] + 190, 218}));
        EXPECT_FALSE(spine.isPass);
    }
    // Level 2 in order of creation: the ground tiles (and the drawn one behind them), then
    // each belt with its spike just above.
    EXPECT_EQ(world().groundBehind->getPosition(), (engine::Vec2{-568, 100}));
    std::vector<const engine::Node*> level2;
    for (const auto& c : world().getChildren()) {
        if (c->getLocalZOrder() == 2) level2.push_back(c.get());
    }
    std::vector<const engine::Node*> expected{world().ground1.get(),      world().ground2.get(),
                                              world().groundBehind.get(), run.beltThings[0].get(),
                                              run.spineThings[0].get(),   run.beltThings[1].get(),
                                              run.spineThings[1].get()};
    EXPECT_EQ(level2, expected);
}

TEST_F(GameLayerTest, NewPairEvery380PxOfTravel1400PxAhead) {
    clearObstacles();
    struct Spawn {
        int step;
        double beltX;
        double spineX;
    };
    std::vector<Spawn> spawns;
    for (int step = 1; step <= 240; ++step) {
        ticks(1);
        const auto& run = game::runState();
        if (!run.beltThings.empty()) {
            ASSERT_EQ(run.beltThings.size(), 1u);
            EXPECT_NEAR(run.beltThings[0]->x, run.nowX + 1400, 1e-9);
            spawns.push_back({step, run.beltThings[0]->x, run.spineThings[0]->x});
            EXPECT_EQ(run.itemMoveX, 0);
            clearObstacles();
        }
    }
    // 4.8 px a step reaches 380 at 384 px: the 80th step; what went past 380 is dropped.
    ASSERT_EQ(spawns.size(), 3u);
    const Spawn expected[] = {{80, 1784, 1984}, {160, 2168, 2368}, {240, 2552, 2752}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(spawns[i].step, expected[i].step);
        EXPECT_NEAR(spawns[i].beltX, expected[i].beltX, 1e-6);
        EXPECT_NEAR(spawns[i].spineX, expected[i].spineX, 1e-6);
    }
}

TEST_F(GameLayerTest, GroundTilesSwapWhenTheLeftOneHasLeftTheView) {
    struct Swap {
        int step;
        double ground1, ground2;
    };
    // 237 steps of 4.8 px pass 1136; the 1.6 px beyond are kept, so the second swap comes
    // after 237 more steps and the third one or two steps earlier than 237 more (at 3408 px,
    // three widths exactly, where rounding decides).
    const Swap checks[] = {{236, 568, 1704},  {237, 2840, 1704}, {473, 2840, 1704},
                           {474, 2840, 3976}, {709, 2840, 3976}, {711, 5112, 3976}};
    int step = 0;
    for (const auto& c : checks) {
        for (; step < c.step; ++step) {
            clearObstacles();
            ticks(1);
        }
        EXPECT_EQ(world().ground1->getPositionX(), c.ground1) << "step " << c.step;
        EXPECT_EQ(world().ground2->getPositionX(), c.ground2) << "step " << c.step;
        EXPECT_EQ(world().ground1->getPositionY(), 100);
        EXPECT_EQ(world().ground2->getPositionY(), 100);
    }
    EXPECT_NEAR(game::runState().groundMoveX, 4.8, 1e-6);
}

// Whether the ground drawn in the world layer (every tile of the ground image, each one
// width wide) covers the view, [nowX, nowX + the visible width], without a gap.
::testing::AssertionResult groundCoversTheView(const gameScene::GameLayer& world) {
    const double from = game::runState().nowX;
    const double to = from + engine::Director::get().getVisibleSize().width;
    std::vector<std::pair<double, double>> tiles;
    for (const auto& c : world.getChildren()) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(c.get());
        if (!sprite || !sprite->isVisible() || !sprite->getSpriteFrame() ||
            sprite->getSpriteFrame()->image->name() !=
                world.ground1->getSpriteFrame()->image->name())
            continue;
        const double x = sprite->getPositionX();
        tiles.emplace_back(x - gameScene::GameLayer::groundWidth / 2,
                           x + gameScene::GameLayer::groundWidth / 2);
    }
    std::sort(tiles.begin(), tiles.end());
    double reached = from;
    for (const auto& [left, right] : tiles) {
        if (left > reached + 1e-6) break;
        reached = std::max(reached, right);
    }
    if (reached >= to - 1e-6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "bare ground from " << reached << " (view " << from << " to " << to << ")";
}

// Over hundreds of swaps (a run of twenty minutes) the two tiles stay on the grid of widths
// they started on, and the ground covers the whole view at every step, at both edges: no
// bare strip ever opens (a millionth of a pixel of rounding aside).
TEST_F(GameLayerTest, GroundCoversTheViewOverThreeHundredSwaps) {
    // Twenty minutes of run would write a trace that this test never reads, and writing it
    // (events built and kept, allocation by allocation) took minutes under the sanitizers.
    trace.reset();
    const auto& run = game::runState();
    int swaps = 0;
    double left = 568;
    for (int step = 1; swaps < 300; ++step) {
        clearObstacles();
        ticks(1);
        const double a = world().ground1->getPositionX();
        const double b = world().ground2->getPositionX();
        if (std::min(a, b) != left) {
            ++swaps;
            left = std::min(a, b);
        }
        ASSERT_EQ(std::abs(a - b), 1136) << "step " << step;
        ASSERT_EQ(std::fmod(left - 568, 1136), 0) << "step " << step;
        ASSERT_LE(left - 568, run.nowX + 1e-6) << "the swap came early, step " << step;
        ASSERT_TRUE(groundCoversTheView(world()))
            << "step " << step << " after " << swaps << " swaps";
    }
}

// A slow belt reached just after a swap carries the runner (and the view) back past the
// left tile's left edge; the ground drawn still covers the view, while the swap rule's tiles
// stay where the rule put them.
TEST_F(GameLayerTest, GroundCoversTheViewWhenASlowBeltCarriesTheRunnerBackAfterASwap) {
    auto& run = game::runState();
    // One slow belt, and nothing else, placed so that it holds the runner (on it and off it
    // again, a few px back and forth) across the first swap, at 1136 px of travel.
    auto spines = run.spineThings;
    for (const auto& sp : spines) sp->remove();
    auto belt = run.beltThings[0];
    auto others = run.beltThings;
    for (const auto& b : others) {
        if (b != belt) b->remove();
    }
    makeKind(*belt, false);
    belt->x += 1136 - 392;
    belt->setPositionX(belt->x);
    double leastMargin = 1e9;
    for (int step = 1; step <= 600; ++step) {
        ticks(1);
        // The pairs spawned ahead are not wanted: the belt is the only thing in the run.
        auto spawnedSpines = run.spineThings;
        for (const auto& sp : spawnedSpines) sp->remove();
        auto spawned = run.beltThings;
        for (const auto& b : spawned) {
            if (b != belt) b->remove();
        }
        const double leftTile =
            std::min(world().ground1->getPositionX(), world().ground2->getPositionX());
        leastMargin = std::min(leastMargin, run.nowX - (leftTile - 568));
        ASSERT_TRUE(groundCoversTheView(world())) << "step " << step;
    }
    // The case really came up: the view went left of the swap rule's left tile.
    EXPECT_LT(leastMargin, -1);
}

TEST_F(GameLayerTest, RunnerHeldAtASlowBeltSpawnsNothingMore) {
    makeKind(*game::runState().beltThings[0], false);
    ticks(300);
    const auto& run = game::runState();
    // One pair came at the 80th step, before the belt was reached; none since.
    EXPECT_EQ(run.beltThings.size(), 3u);
    EXPECT_NEAR(hero().x, 840, 5);
    EXPECT_LT(run.itemMoveX, 380);
    ticks(600);
    EXPECT_EQ(run.beltThings.size(), 3u);
    EXPECT_NEAR(hero().x, 840, 5);
    EXPECT_EQ(run.scoreNumber, 0);
    EXPECT_TRUE(run.gameRun);
    EXPECT_NEAR(hero().x + world().getPositionX(), 450, 1e-9);
}

TEST_F(GameLayerTest, PauseStopsEverythingAndTheRunGoesOnFromTheSameState) {
    clearObstacles();
    ticks(50);
    auto& run = game::runState();
    run.gameRun = false;
    double nowX = run.nowX;
    double cloud = scene->cloud1->getPositionX();
    ticks(500);
    EXPECT_EQ(run.nowX, nowX);
    EXPECT_NEAR(hero().x, nowX + 450, 1e-9);
    EXPECT_EQ(scene->cloud1->getPositionX(), cloud);
    EXPECT_TRUE(run.beltThings.empty());
    run.gameRun = true;
    ticks(29);
    EXPECT_TRUE(run.beltThings.empty());
    ticks(1);  // the 80th step of motion
    ASSERT_EQ(run.beltThings.size(), 1u);
    EXPECT_NEAR(run.beltThings[0]->x, 1784, 1e-6);
}

TEST_F(GameLayerTest, ANewRunStartsFromTheSameWorldWhateverTheLastOneLeft) {
    makeKind(*game::runState().beltThings[0], true);
    ticks(400);  // carried into the first spike
    ASSERT_FALSE(game::runState().gameRun);
    game::runState().scoreNumber = 7;
    auto next = std::make_shared<gameScene::GameScene>();
    engine::Director::get().replaceScene(next);
    scene = next;
    const auto& run = game::runState();
    EXPECT_TRUE(run.gameRun);
    EXPECT_EQ(run.nowX, 0);
    EXPECT_EQ(run.scoreNumber, 0);
    EXPECT_EQ(run.itemMoveX, 0);
    EXPECT_EQ(run.groundMoveX, 0);
    EXPECT_EQ(scene->scoreLabel->getString(), "0");
    ASSERT_EQ(run.beltThings.size(), 2u);
    for (const auto& b : run.beltThings) EXPECT_EQ(b->getParent(), &world());
    EXPECT_EQ(hero().getPosition(), (engine::Vec2{450, 190}));
    ticks(1);
    EXPECT_NEAR(hero().x, 454.8, 1e-9);
}

}  // namespace
