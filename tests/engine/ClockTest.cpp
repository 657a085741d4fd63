// The simulated clock and timed actions: exact instants, order, and safety.
#include "TestSupport.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace engine::actions;

namespace {

class ClockTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    void SetUp() override {
        EngineTest::SetUp();
        scene = std::make_shared<Scene>();
        Director::get().runWithScene(scene);
    }
};

TEST_F(ClockTest, PeriodicUpdateFiresExactlyAtEveryMultipleOfItsInterval) {
    auto node = Node::create();
    std::vector<Micros> calls;
    node->schedule([&] { calls.push_back(Director::get().now()); }, 0.016);
    scene->addChild(node);
    advanceTo(2.0);
    // 62.5 calls per simulated second: 125 in two seconds, at exactly k × 16000 µs.
    ASSERT_EQ(calls.size(), 125u);
    for (size_t k = 0; k < calls.size(); ++k)
        EXPECT_EQ(calls[k], static_cast<Micros>(k + 1) * 16000);
}

TEST_F(ClockTest, ManyCallsInOneSlowFrameKeepTheirInstants) {
    auto node = Node::create();
    std::vector<Micros> calls;
    node->schedule([&] { calls.push_back(Director::get().now()); }, 0.016);
    scene->addChild(node);
    Director::get().advanceFrame(200000);  // one slow frame of 0.2 s
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls.back(), 192000);
    Director::get().advanceFrame(5'000'000);  // a stopped process: counts as 0.25 s only
    EXPECT_EQ(Director::get().now(), 450000);
}

TEST_F(ClockTest, RegisteringAgainRestartsThePhase) {
    auto node = Node::create();
    std::vector<Micros> calls;
    auto update = [&] { calls.push_back(Director::get().now()); };
    node->schedule(update, 0.016);
    scene->addChild(node);
    advanceTo(0.040);  // fired at 16000 and 32000
    node->stopAllActions();
    node->schedule(update, 0.016);
    advanceTo(0.080);
    EXPECT_THAT(calls, ::testing::ElementsAre(16000, 32000, 56000, 72000));
}

TEST_F(ClockTest, SequenceCallsAtTheExactInstantItsStepsAddUpTo) {
    auto sprite = std::make_shared<Sprite>();
    std::vector<std::shared_ptr<SpriteFrame>> frames(
        9, SpriteFrame::wholeImage(std::make_shared<Image>("", nullptr)));
    Micros calledAt = -1;
    bool hiddenWhenCalled = false;
    scene->addChild(sprite);
    sprite->runAction(sequence({animate(frames, 0.1), hide(), callFunc([&] {
                                    calledAt = Director::get().now();
                                    hiddenWhenCalled = !sprite->isVisible();
                                }),
                                removeSelf()}));
    advanceTo(0.899999);
    EXPECT_EQ(calledAt, -1);
    EXPECT_EQ(sprite->getParent(), scene.get());
    advanceTo(1.0);
    EXPECT_EQ(calledAt, 900000);
    EXPECT_TRUE(hiddenWhenCalled);
    EXPECT_EQ(sprite->getParent(), nullptr);
}

TEST_F(ClockTest, EventsAtTheSameInstantRunInTheOrderTheyWereScheduled) {
    auto a = Node::create();
    auto b = Node::create();
    std::string order;
    // Registered before the nodes enter the scene: they start together, in asking order.
    b->schedule([&] { order += "b"; }, 0.016);
    a->schedule([&] { order += "a"; }, 0.016);
    auto parent = Node::create();
    parent->addChild(a);
    parent->addChild(b);
    scene->addChild(parent);
    advanceTo(0.048);
    EXPECT_EQ(order, "bababa");
}

TEST_F(ClockTest, MovesAreBroughtToEachEventsInstant) {
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(moveBy(0.3, {1136, 0}));
    double seenAtTenth = -1;
    auto probe = Node::create();
    probe->runAction(sequence({delay(0.1), callFunc([&] { seenAtTenth = node->getPositionX(); })}));
    scene->addChild(probe);
    advanceTo(0.2);
    EXPECT_NEAR(seenAtTenth, 1136.0 / 3, 1e-9);
    EXPECT_NEAR(node->getPositionX(), 1136.0 * 2 / 3, 1e-9);
    advanceTo(1.0);
    EXPECT_DOUBLE_EQ(node->getPositionX(), 1136);
}

TEST_F(ClockTest, BackOutEasingOvershootsAndSettles) {
    EXPECT_NEAR(easeBackOut(0), 0, 1e-12);
    EXPECT_DOUBLE_EQ(easeBackOut(1), 1);
    EXPECT_GT(easeBackOut(0.7), 1.0);
    auto node = Node::create();
    node->setPosition(400, -100);
    scene->addChild(node);
    node->runAction(moveToBackOut(0.5, {400, 100}));
    advanceTo(0.35);
    EXPECT_GT(node->getPositionY(), 100);
    advanceTo(0.5);
    EXPECT_DOUBLE_EQ(node->getPositionY(), 100);
}

TEST_F(ClockTest, ActionsOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
    auto node = Node::create();
    int calls = 0;
    node->schedule([&] { ++calls; }, 0.5);
    advanceTo(2.0);
    EXPECT_EQ(calls, 0);
    scene->addChild(node);  // starts at 2.0
    advanceTo(2.49);
    EXPECT_EQ(calls, 0);
    advanceTo(2.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(ClockTest, AnUpdateThatStopsItsOwnNodesActionsEndsCleanly) {
    auto node = Node::create();
    int motion = 0, collide = 0;
    std::function<void()> reRegister;
    auto motionStep = [&] {
        ++motion;
        if (motion == 3) reRegister();  // a mode change from inside the update
    };
    auto collideStep = [&] { ++collide; };
    reRegister = [&] {
        node->stopAllActions();
        node->schedule(motionStep, 0.016);
        node->schedule(collideStep, 0.016);
    };
    node->schedule(motionStep, 0.016);
    node->schedule(collideStep, 0.016);
    scene->addChild(node);
    advanceTo(0.048);  // motion 3 at 48000 re-registers: that tick's collision step is gone
    EXPECT_EQ(motion, 3);
    EXPECT_EQ(collide, 2);
    advanceTo(0.064);
    EXPECT_EQ(motion, 4);
    EXPECT_EQ(collide, 3);
}

TEST_F(ClockTest, RepeatingAnInstantActionIsRefused) {
    EXPECT_THROW(repeatForever(callFunc([] {})), std::invalid_argument);
}

}  // namespace
