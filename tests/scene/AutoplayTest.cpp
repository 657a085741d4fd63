// The built-in player in a real run scene: its taps go the way a finger's do, and it gets
// the runner past belts and spikes, the slow belt before a spike included.
#include "app/Autoplay.h"
#include "engine/core/Random.h"
#include "game/RunPlanner.h"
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

// A run where the player's next move is a tap: the runner on the ground and a lone spike
// close ahead. The player is driven by hand, as the run scene's listener drives it after each
// step; a layer in front of everything records every touch that reaches the scene.
class AutoplayHaltTest : public runtest::RunSceneTest {
protected:
    void SetUp() override {
        RunSceneTest::SetUp();
        auto recorder = std::make_shared<engine::Layer>();
        recorder->setMultiTouchHandler(
            [this](engine::TouchPhase phase, const std::vector<engine::Touch>& touches) {
                if (phase == engine::TouchPhase::Began)
                    for (const auto& t : touches) touchesSeen.push_back(t.location);
                return false;  // the touch goes on to the run as it would without the layer
            });
        scene->addChild(recorder, 100);

        // The player meets the run at its first step, as every run: it starts afresh there.
        ticks(1);
        app::autoplayRun(*scene);
        clearObstacles();
        const double spikeX = hero().x + 400;  // logical x, as a pair would place it
        auto spike = std::make_shared<game::Spine>(&world(), spikeX, 218);
        spike->setPosition(spikeX + game::Spine::drawnOffsetX, 218);
        world().addChild(spike, 2);
        game::runState().spineThings.push_back(spike);
        // Run up to the last moment for the jump over it.
        for (int k = 0; k < 200 && !wouldTap(); ++k) ticks(1);
    }
    // What the player's planner decides for the run as it is now.
    bool wouldTap() const {
        game::RunView view = game::RunView::of(hero(), game::runState(),
                                               engine::Director::get().getVisibleSize().width);
        return view.runner.canJump && game::RunPlanner::decide(view, 125).tap;
    }
    // The player's step after each of `n` ticks, with the tap it may post left to land.
    void drive(int n) {
        for (int k = 0; k < n; ++k) {
            app::autoplayRun(*scene);
            ticks(1);
        }
    }
    std::vector<engine::Vec2> touchesSeen;
};

TEST_F(AutoplayHaltTest, TapsInThatStateWhileTheRunIsOn) {
    ASSERT_TRUE(wouldTap());
    ASSERT_TRUE(hero().canJump);
    drive(1);
    EXPECT_EQ(touchesSeen, (std::vector<engine::Vec2>{{700, 320}}));
    EXPECT_FALSE(hero().canJump) << "the tap jumped";
}

struct HaltCase {
    const char* name;
    void (*halt)(gameScene::GameScene& scene);
    friend void PrintTo(const HaltCase& c, std::ostream* os) { *os << c.name; }
};

class AutoplayHaltedRunTest : public AutoplayHaltTest,
                              public ::testing::WithParamInterface<HaltCase> {};

TEST_P(AutoplayHaltedRunTest, PostsNoTouchWhileTheRunIsHalted) {
    ASSERT_TRUE(wouldTap());
    GetParam().halt(*scene);
    ASSERT_FALSE(game::runState().gameRun);
    const double x = hero().x;
    drive(200);
    EXPECT_TRUE(touchesSeen.empty()) << touchesSeen.size() << " touches while halted";
    EXPECT_EQ(hero().x, x);
}

INSTANTIATE_TEST_SUITE_P(
    Halts, AutoplayHaltedRunTest,
    ::testing::Values(HaltCase{"paused", [](gameScene::GameScene& s) { s.gamePause(); }},
                      HaltCase{"dying", [](gameScene::GameScene& s) { s.gameLayer->hero->died(); }},
                      HaltCase{"over", [](gameScene::GameScene& s) { s.gameOver(); }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
