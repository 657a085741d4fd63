// The runner on its own: motion, jumps, belts, spikes and the death, in a bare world layer
// that records what the runner asks of the run scene.
#include "engine/audio/AudioPlayer.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/Music.h"
#include "tests/game/RunWorldFixture.h"

#include <algorithm>

namespace {

using game::Hero;

// Drives the runner tick by tick in a layer that only counts and records: `steps` for its
// collision steps, `scores` for points, `gameOvers` for finished runs. Sounds go to a recording
// player and show up as trace events. A tick is 0.016 s, which at the normal 300 px/s is 4.8 px.
class HeroTest : public runtest::RunWorldTest {
protected:
    void SetUp() override {
        engine::AudioPlayer::install(std::make_unique<engine::RecordingAudioPlayer>());
        // The setting is global. The death tests expect the hurt sound in the trace, so effects
        // are switched on whatever an earlier test left.
        game::IsOnEffect = true;
        RunWorldTest::SetUp();
    }

    bool shows(const char* frameName) const {
        // Compares the frame objects, not names, so it relies on the cache giving the same object
        // for the same name.
        return hero->getSpriteFrame() == engine::SpriteFrameCache::get(frameName);
    }
    std::vector<std::shared_ptr<engine::Node>> splashes() const {
        std::vector<std::shared_ptr<engine::Node>> out;
        for (const auto& c : world->getChildren()) {
            // The level is the only mark used, so anything else a test puts on level 3 would be
            // counted as a splash.
            if (c->getLocalZOrder() == 3) out.push_back(c);
        }
        return out;
    }
};

TEST_F(HeroTest, RunsOnTheGroundAndScrollsTheWorld) {
    ticks(10);
    EXPECT_NEAR(hero->x, 450 + 48, 1e-9);
    EXPECT_EQ(hero->y, 190);
    EXPECT_NEAR(game::runState().nowX, 48, 1e-9);
    EXPECT_NEAR(game::runState().itemMoveX, 48, 1e-9);
    EXPECT_NEAR(game::runState().groundMoveX, 48, 1e-9);
    // The world moves left by as much as the runner moves right, which keeps him at the same place
    // on the screen.
    EXPECT_NEAR(world->getPositionX(), -48, 1e-9);
    EXPECT_EQ(hero->getPosition(), (engine::Vec2{hero->x, hero->y}));
    // The landing test does not reset the vertical speed: it keeps falling on the ground.
    EXPECT_NEAR(hero->speedY, -176, 1e-9);
    EXPECT_EQ(world->steps, 10);
}

TEST_F(HeroTest, JumpFromTheGroundRisesFallsAndLandsAfter51Steps) {
    ticks(3);
    double startX = hero->x;
    // The jump sets the vertical speed afresh to 450, whatever the fall on the ground had built
    // up, so the arc is the same after any number of ticks.
    hero->jump();
    EXPECT_EQ(hero->state, Hero::State::jump);
    EXPECT_FALSE(hero->canJump);
    EXPECT_TRUE(shows("yindiantiao0000"));

    std::vector<double> heights;
    for (int k = 1; k <= 51; ++k) {
        ticks(1);
        heights.push_back(hero->y);
        if (k < 51) {
            EXPECT_FALSE(hero->canJump) << "step " << k;
            EXPECT_EQ(hero->state, Hero::State::jump) << "step " << k;
        }
    }
    EXPECT_NEAR(heights[0] - 190, 6.863, 1e-3);
    auto top = std::max_element(heights.begin(), heights.end());
    // After step k the speed is 450 - 17.6k. It is still 10 at step 25 and first negative at step
    // 26, so step 25 is the top.
    EXPECT_EQ(top - heights.begin(), 24);  // the 25th step
    EXPECT_NEAR(*top, 277.77, 5e-3);
    // Step 50 is still about 0.95 px above the ground. Step 51 would end below 190 and is put back
    // to it, which is the landing.
    EXPECT_GT(heights[49], 190);
    EXPECT_EQ(hero->y, 190);
    EXPECT_TRUE(hero->canJump);
    EXPECT_EQ(hero->state, Hero::State::run);
    EXPECT_TRUE(shows("yidianqianchong0000"));
    // 51 steps of 4.8 px: the jump leaves the horizontal speed as it was.
    EXPECT_NEAR(hero->x - startX, 244.8, 1e-9);
    EXPECT_EQ(hero->getNumberOfRunningActions(), 3u);  // motion, collision, running animation
}

TEST_F(HeroTest, FirstMotionStepOfAJumpComesAFullStepAfterTheTap) {
    ticks(2);
    // Now 5 ms into a step, so the old rhythm would bring the next one 11 ms from here. The jump
    // starts the motion anew, and its first step comes 16 ms after the tap.
    advance(0.005);
    double x = hero->x;
    hero->jump();
    advance(0.0159);  // past the instant where the old step would have come
    EXPECT_EQ(hero->x, x);
    EXPECT_EQ(hero->y, 190);
    advance(0.0001);
    // 432.4 is the starting speed of 450 less one step's 17.6.
    EXPECT_NEAR(hero->y, 190 + 432.4 * 0.015872, 1e-9);
    EXPECT_NEAR(hero->x, x + 4.8, 1e-9);
}

TEST_F(HeroTest, JumpWhileTheRunIsOffChangesNothing) {
    ticks(2);
    game::runState().gameRun = false;
    double speedY = hero->speedY;
    auto frame = hero->getSpriteFrame();
    size_t actions = hero->getNumberOfRunningActions();
    hero->jump();
    EXPECT_EQ(hero->state, Hero::State::run);
    EXPECT_TRUE(hero->canJump);
    EXPECT_EQ(hero->speedY, speedY);
    EXPECT_EQ(hero->getSpriteFrame(), frame);
    EXPECT_EQ(hero->getNumberOfRunningActions(), actions);
    double x = hero->x;
    ticks(20);
    EXPECT_EQ(hero->x, x);
    EXPECT_EQ(hero->y, 190);
    // The count stays at the two steps made before, so the collision step rests as well while the
    // run is off.
    EXPECT_EQ(world->steps, 2);
}

TEST_F(HeroTest, ModeOperationsSetStateSpeedAndAnimation) {
    struct Case {
        const char* name;
        void (Hero::*op)();
        Hero::State state;
        double speed;
        const char* frame;
    };
    const Case cases[] = {
        {"speedUp", &Hero::speedUp, Hero::State::run, 400, "yidianqianchong0000"},
        {"speedDown", &Hero::speedDown, Hero::State::stop, 50, "yidianshache0000"},
        {"speedNormal", &Hero::speedNormal, Hero::State::run, 300, "yidianqianchong0000"},
    };
    for (const auto& c : cases) {
        (hero.get()->*c.op)();
        EXPECT_EQ(hero->state, c.state) << c.name;
        EXPECT_EQ(hero->speed, c.speed) << c.name;
        EXPECT_EQ(hero->accSpeed, 0) << c.name;
        EXPECT_TRUE(shows(c.frame)) << c.name;
        // Each operation has to replace the running animation. If it added one, the count would
        // grow with every case.
        EXPECT_EQ(hero->getNumberOfRunningActions(), 3u) << c.name;
    }
    // Braking ends at the first step on the ground.
    hero->speedDown();
    ticks(1);
    EXPECT_EQ(hero->state, Hero::State::run);
    EXPECT_EQ(hero->speed, 300);
}

TEST_F(HeroTest, HitBoxFollowsTheFrameWidth) {
    double w = hero->getContentSize().width;
    // The left edge is x - width / 2 + 45 and the bottom is y + 5; the size is fixed at 40 by 60.
    // A width of 100 gives a left edge of 445, a width of 120 gives 435.
    EXPECT_EQ(hero->getRect(), (engine::Rect{450 - w / 2 + 45, 195, 40, 60}));
    // The changed height must have no effect; only the width shifts the box.
    hero->setContentSize({w + 20, 150});
    EXPECT_EQ(hero->getRect(), (engine::Rect{450 - w / 2 - 10 + 45, 195, 40, 60}));
}

// One kind of belt with the pace it leads to: 7.2 px a tick is 450 px/s forwards, -3.2 is 200 px/s
// backwards.
struct BeltCase {
    const char* kind;
    double speedX;
    double step;  // px per tick once in contact
};

class HeroOnBeltTest : public HeroTest, public ::testing::WithParamInterface<BeltCase> {};

TEST_P(HeroOnBeltTest, BeltUnderTheRunnerSetsItsStep) {
    auto belt = addBelt(600, GetParam().speedX);  // its box starts at 440: the runner touches it
    ticks(1);                                     // contact is found after the first step
    // The motion comes before the contact test, so this first step is still the normal 4.8 px and
    // the belt only counts from the next one.
    EXPECT_NEAR(hero->x, 454.8, 1e-9);
    EXPECT_TRUE(hero->isOnBelt);
    EXPECT_EQ(hero->belt, belt);
    for (int k = 0; k < 5; ++k) {
        double x = hero->x;
        ticks(1);
        EXPECT_NEAR(hero->x - x, GetParam().step, 1e-9);
        // Holds on the slow belt too: when the runner is carried back, the world scrolls back with
        // him.
        EXPECT_NEAR(hero->x + world->getPositionX(), 450, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeroOnBeltTest,
                         ::testing::Values(BeltCase{"fast", game::Belt::fastSpeed, 7.2},
                                           BeltCase{"slow", game::Belt::slowSpeed, -3.2}),
                         [](const auto& param) { return std::string(param.param.kind); });

TEST_F(HeroTest, SlowBeltHoldsTheRunnerAtItsNearEnd) {
    addPair(1020, false);  // the belt's box from 860
    // For example 838.8 steps to 843.6 and touches, goes back to 840.4 and then 837.2, is free
    // there and steps forward again to 842.
    ticks(400);
    // It reaches the box at x + 20 >= 860 and is pushed back out of it, over and over.
    EXPECT_GE(hero->x, 840 - 3.2 - 1e-9);
    EXPECT_LE(hero->x, 840 + 4.8);
    EXPECT_EQ(game::runState().scoreNumber, 0);
    EXPECT_TRUE(game::runState().gameRun);
    EXPECT_NEAR(hero->x + world->getPositionX(), 450, 1e-9);
}

TEST_F(HeroTest, JumpingClearsASpikeAndScoresInTheAir) {
    auto spine = addSpine(600);
    // From x 450 + 4.8k the spike's box must be passed above y 238: a jump 20 steps ahead.
    ticks(10);
    // The runner is at 498. He reaches the spike's box after 14 steps at about y 261 and passes x
    // 600 after 22 steps at about y 276.
    hero->jump();
    double scoredY = 0;
    for (int k = 0; k < 60 && !spine->isPass; ++k) {
        ticks(1);
        scoredY = hero->y;
    }
    EXPECT_TRUE(spine->isPass);
    EXPECT_GT(scoredY, 238);
    EXPECT_EQ(game::runState().scoreNumber, 1);
    EXPECT_EQ(world->scores, std::vector<int>{1});
    // Time to land and run on: the spike is behind him and must not score a second time.
    ticks(60);
    EXPECT_TRUE(game::runState().gameRun);
    EXPECT_EQ(game::runState().scoreNumber, 1);
}

TEST_F(HeroTest, PassingAndContactInOneStepScoreAndDie) {
    testsupport::ConsoleCapture console;
    testsupport::TraceCapture trace;
    // Coming down onto a spike just as its logical x is reached.
    hero->y = 240;
    // One step takes the speed to -217.6 and y to about 236.5, just under the 238 that clears the
    // spike.
    hero->speedY = -200;
    hero->canJump = false;
    hero->state = Hero::State::jump;
    // Computed like the runner's own step, so his x comes out equal to the spike's. Equality has
    // to count as passed.
    addSpine(450.0 + 300.0 * game::deltatime);
    ticks(1);
    EXPECT_EQ(game::runState().scoreNumber, 1);
    EXPECT_EQ(world->scores, std::vector<int>{1});
    EXPECT_FALSE(game::runState().gameRun);
    EXPECT_FALSE(hero->isVisible());
    EXPECT_TRUE(console.contains("spine collide"));
    ASSERT_EQ(trace.of("died").size(), 1u);
    EXPECT_EQ(trace.of("died")[0]["x"], hero->x);
}

TEST_F(HeroTest, DeathOnTheGroundPlaysHurtSplashesAndEndsTheRunAfterTheSplash) {
    testsupport::TraceCapture trace;
    testsupport::ConsoleCapture console;
    addSpine(520);  // box from 505: touched on the ground at x >= 485, the 8th step
    ticks(7);
    ASSERT_TRUE(game::runState().gameRun);
    ticks(1);
    ASSERT_FALSE(game::runState().gameRun);
    EXPECT_EQ(console.lines, std::vector<std::string>{"spine collide"});
    auto audio = trace.of("audio");
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0]["op"], "playEffect");
    EXPECT_EQ(audio[0]["file"], "music/hurt.mp3");
    // Dying stops motion, collision and animation together. The end of the run therefore has to be
    // timed by the splash.
    EXPECT_EQ(hero->getNumberOfRunningActions(), 0u);

    auto splash = splashes();
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_EQ(splash[0]->getPosition(), (engine::Vec2{hero->x + 30, 140}));
    EXPECT_EQ(splash[0]->getAnchorPoint(), (engine::Vec2{0.5, 0}));
    EXPECT_TRUE(splash[0]->isVisible());

    double x = hero->x;
    int steps = world->steps;
    // Looks half a millisecond before the splash's 0.9 s are over and then exactly at the end,
    // where the splash goes and the run ends together.
    advance(0.9 - 0.0005);
    EXPECT_EQ(world->gameOvers, 0);
    EXPECT_EQ(splashes().size(), 1u);
    advance(0.0005);
    EXPECT_EQ(world->gameOvers, 1);
    EXPECT_TRUE(splashes().empty());
    // Nothing of the runner acts again.
    advance(2);
    EXPECT_EQ(hero->x, x);
    EXPECT_EQ(world->steps, steps);
    EXPECT_EQ(world->gameOvers, 1);
}

TEST_F(HeroTest, SecondContactWhileDyingChangesNothing) {
    testsupport::TraceCapture trace;
    addSpine(520);
    ticks(8);
    ASSERT_FALSE(game::runState().gameRun);
    // Called directly on a runner who is already dying: no second splash, event or sound may
    // follow.
    hero->died();
    EXPECT_EQ(splashes().size(), 1u);
    EXPECT_EQ(trace.of("died").size(), 1u);
    EXPECT_EQ(trace.of("audio").size(), 1u);
    // Longer than the splash's 0.9 s, so a second end of the run would have shown by now.
    advance(1);
    EXPECT_EQ(world->gameOvers, 1);
}

TEST_F(HeroTest, RunnerStaysAtScreenX450ThroughBeltsAndJumps) {
    addBelt(700, game::Belt::fastSpeed);
    addBelt(1300, game::Belt::slowSpeed);
    for (int k = 0; k < 300; ++k) {
        if (k == 120) hero->jump();
        ticks(1);
        // Together the two checks tie the runner, the scrolled distance and the layer's position
        // to each other; an assert stops at the first step where they part.
        ASSERT_NEAR(hero->x + world->getPositionX(), 450, 1e-9) << "step " << k;
        ASSERT_NEAR(hero->x - game::runState().nowX, 450, 1e-9) << "step " << k;
    }
}

// `stateName` needs no runner, so this test does without the fixture. The names are part of the
// trace, and whatever reads it depends on them.
TEST(HeroStateTest, EachStateHasTheNameTheTracePrints) {
    EXPECT_STREQ(Hero::stateName(Hero::State::run), "run");
    EXPECT_STREQ(Hero::stateName(Hero::State::jump), "jump");
    EXPECT_STREQ(Hero::stateName(Hero::State::stop), "stop");
}

}  // namespace
