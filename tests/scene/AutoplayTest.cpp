// The built-in player in a real run scene: its taps go the way a finger's do, and it gets
// the runner past belts and spikes, the slow belt before a spike included.
#include "app/Autoplay.h"
#include "engine/core/Random.h"
#include "tests/scene/RunSceneFixture.h"

namespace {

class AutoplayTest : public runtest::RunSceneTest {
protected:
    void SetUp() override {
        RunSceneTest::SetUp();
        gameScene::GameScene::setTickListener([this](gameScene::GameScene& s) {
            app::autoplayRun(s);
            if (!game::runState().gameRun && diedAtTick < 0) diedAtTick = s.tickCount();
        });
    }
    void TearDown() override {
        gameScene::GameScene::setTickListener({});
        RunSceneTest::TearDown();
    }
    int diedAtTick = -1;
};

TEST_F(AutoplayTest, TapsThroughTheTouchLayerAndScoresWithoutDying) {
    engine::Random::seed(3);
    const long long plansBefore = app::autoplayPlansMade();
    ticks(1500);  // 24 s
    EXPECT_EQ(diedAtTick, -1);
    // It plans again when something new comes into view (a pair every 1.3 s or so), not at
    // every tick: the plans it made are followed in between.
    const long long plans = app::autoplayPlansMade() - plansBefore;
    EXPECT_GT(plans, 5);
    EXPECT_LT(plans, 1500 / 10);
    EXPECT_TRUE(game::runState().gameRun);
    EXPECT_GE(game::runState().scoreNumber, 15);
    EXPECT_EQ(scene->scoreLabel->getString(), std::to_string(game::runState().scoreNumber));
    // Every jump came from a tap that the touch layer turned into one.
    EXPECT_TRUE(trace->of("died").empty());
}

TEST_F(AutoplayTest, GetsPastASlowBeltBeforeItsSpike) {
    for (const auto& belt : game::runState().beltThings) makeKind(*belt, false);
    ticks(400);
    EXPECT_EQ(diedAtTick, -1);
    // Both spikes of the two slow belts passed: a runner held at a slow belt scores nothing.
    EXPECT_GE(game::runState().scoreNumber, 2);
}

TEST_F(AutoplayTest, LeavesAHaltedRunAlone) {
    ticks(5);
    scene->gamePause();
    double x = hero().x;
    ticks(200);
    EXPECT_EQ(hero().x, x);
    EXPECT_EQ(hero().state, "run");
}

}  // namespace
