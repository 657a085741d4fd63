// The simulated clock and timed actions: exact instants, order, and safety.
#include "TestSupport.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

#include <gmock/gmock.h>

#include <random>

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

// Restarted from inside its own call, an update waits once, from its restart: what the call
// schedules after the restart, at the same instant, comes after the update's next call.
TEST_F(ClockTest, AnUpdateRestartedFromInsideItsOwnCallWaitsOnceFromTheRestart) {
    auto node = Node::create();
    auto other = Node::create();
    scene->addChild(node);
    scene->addChild(other);
    std::vector<std::string> calls;
    std::shared_ptr<Action> update;
    update = node->schedule(
        [&] {
            calls.push_back("update " + std::to_string(Director::get().now()));
            if (calls.size() != 2) return;
            node->stopAction(update);
            node->runAction(update);
            other->runAction(sequence({delay(0.016), callFunc([&] {
                                           calls.push_back("other " +
                                                           std::to_string(Director::get().now()));
                                       })}));
        },
        0.016);
    advanceTo(0.064);
    EXPECT_THAT(calls, ::testing::ElementsAre("update 16000", "update 32000", "update 48000",
                                              "other 48000", "update 64000"));
}

TEST_F(ClockTest, AnUpdateWithoutAPositiveIntervalIsRefused) {
    auto node = Node::create();
    for (double interval : {0.0, -0.016, 4e-7}) {
        EXPECT_THROW(node->schedule([] {}, interval), std::invalid_argument) << interval;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ClockTest, RepeatingAnInstantActionIsRefused) {
    EXPECT_THROW(repeatForever(callFunc([] {})), std::invalid_argument);
}

// The clock's own order, on a bare clock: at every event, what runs must be the pending event
// of least (instant, scheduling order), over instants that are shared by many events or held
// by one, rescheduled, cancelled, scheduled from inside events and at the current instant.
// With hundreds of instants pending at once the clock's recent-queue table overflows, so one
// instant is also spread over several queues.
TEST(ClockOrderTest, EveryEventRunsInOrderOfInstantThenOfScheduling) {
    Clock clock;
    std::mt19937 rng(19);
    struct Pending {
        bool pending = false;
        Micros at = 0;
        uint64_t order = 0;
    };
    constexpr int kTargets = 400;
    std::vector<Pending> model(kTargets);
    std::vector<std::shared_ptr<FunctionTimer>> targets;
    uint64_t order = 0;
    int ran = 0;
    auto pick = [&](Micros from) {
        // Mostly a few shared offsets, sometimes an instant of its own.
        static constexpr Micros kShared[] = {0, 1000, 16000, 16000, 20000, 48000};
        if (rng() % 4 == 0) return from + static_cast<Micros>(rng() % 200000);
        return from + kShared[rng() % std::size(kShared)];
    };
    auto scheduleModel = [&](int id, Micros at) {
        clock.schedule(targets[static_cast<size_t>(id)], at);
        model[static_cast<size_t>(id)] = {true, at, order++};
    };
    auto cancelModel = [&](int id) {
        clock.cancel(*targets[static_cast<size_t>(id)]);
        model[static_cast<size_t>(id)].pending = false;
    };
    for (int id = 0; id < kTargets; ++id) {
        targets.push_back(std::make_shared<FunctionTimer>([&, id](Micros t) {
            // The event that runs must be the least pending one.
            int least = -1;
            for (int k = 0; k < kTargets; ++k) {
                const Pending& p = model[static_cast<size_t>(k)];
                if (!p.pending) continue;
                const Pending& l = model[static_cast<size_t>(least < 0 ? k : least)];
                if (least < 0 || p.at < l.at || (p.at == l.at && p.order < l.order)) least = k;
            }
            ASSERT_EQ(id, least) << "at " << t;
            ASSERT_EQ(t, model[static_cast<size_t>(id)].at);
            ASSERT_EQ(clock.now(), t);
            model[static_cast<size_t>(id)].pending = false;
            ++ran;
            if (rng() % 8 != 0) scheduleModel(id, pick(t));
            if (rng() % 4 == 0) scheduleModel(static_cast<int>(rng() % kTargets), pick(t));
            if (rng() % 6 == 0) cancelModel(static_cast<int>(rng() % kTargets));
        }));
    }
    for (int id = 0; id < kTargets; ++id) scheduleModel(id, pick(0));
    for (Micros frame = 16667; frame <= 3'000'000; frame += 16667) {
        if (rng() % 5 == 0) scheduleModel(static_cast<int>(rng() % kTargets), pick(clock.now()));
        if (rng() % 7 == 0) cancelModel(static_cast<int>(rng() % kTargets));
        clock.advanceTo(frame);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_EQ(clock.now(), frame);
    }
    EXPECT_GT(ran, 5000) << "too few events to mean much";
    EXPECT_EQ(clock.eventsRun(), static_cast<uint64_t>(ran));
}

// The clock keeps a target alive while an event of it is queued, dropped ones included, and
// lets go of it afterwards: no target is freed under the clock, none is kept for ever.
TEST(ClockOrderTest, HoldsATargetExactlyWhileAnEventOfItIsQueued) {
    Clock clock;
    auto timer = [] { return std::make_shared<FunctionTimer>([](Micros) {}); };
    std::weak_ptr<TimerTarget> fired, cancelled, rescheduled, dropped;
    {
        auto f = timer(), c = timer(), r = timer();
        fired = f;
        cancelled = c;
        rescheduled = r;
        clock.schedule(f, 100);
        clock.schedule(c, 200);
        clock.cancel(*c);
        clock.schedule(r, 300);
        clock.schedule(r, 400);
    }
    EXPECT_FALSE(fired.expired());
    EXPECT_FALSE(cancelled.expired());
    clock.advanceTo(250);
    EXPECT_TRUE(fired.expired());
    EXPECT_TRUE(cancelled.expired());
    clock.advanceTo(350);  // its dropped event has passed; the one at 400 still holds it
    EXPECT_FALSE(rescheduled.expired());
    clock.advanceTo(400);
    EXPECT_TRUE(rescheduled.expired());

    {
        auto d = timer();
        dropped = d;
        clock.schedule(d, 1000);
    }
    clock.reset();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(clock.pendingEvents(), 0u);
}

TEST(ClockOrderTest, ATargetWaitingAgainFromItsOwnEventStaysHeldWithoutAskingForAPointer) {
    Clock clock;
    std::vector<Micros> calls;
    FunctionTimer* self = nullptr;
    auto noPointer = [] {
        ADD_FAILURE() << "the clock asked for a pointer to a target it holds";
        return std::shared_ptr<TimerTarget>();
    };
    auto t = std::make_shared<FunctionTimer>([&](Micros now) {
        calls.push_back(now);
        if (calls.size() < 3) clock.schedule(*self, now + 16000, noPointer);
    });
    self = t.get();
    std::weak_ptr<TimerTarget> watch = t;
    clock.schedule(t, 16000);
    t.reset();
    clock.advanceTo(100000);
    EXPECT_THAT(calls, ::testing::ElementsAre(16000, 32000, 48000));
    EXPECT_TRUE(watch.expired());
}

TEST(ClockOrderTest, AnEventThatResetsTheClockRunsToItsEnd) {
    Clock clock;
    bool finished = false;
    std::weak_ptr<TimerTarget> watch;
    {
        auto later = std::make_shared<FunctionTimer>([](Micros) { ADD_FAILURE() << "ran"; });
        auto t = std::make_shared<FunctionTimer>([&, later](Micros) {
            clock.schedule(later, 50);
            clock.reset();
            finished = true;
        });
        watch = t;
        clock.schedule(t, 10);
    }
    clock.advanceTo(100);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(clock.now(), 100);
}

}  // namespace
