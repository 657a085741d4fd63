// Calls that reach the game from another thread wait for its next frame and run there, in
// the order they came; calls made on the game's thread run at once.
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/GameThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::GameThread;

// Checks how calls cross from a second thread to the game's. SetUp claims the test's own thread as
// the game thread, a helper thread queues calls and is joined, and the Director's next frame then
// runs them. The recording vectors need no lock, because the queued lambdas touch them only on the
// test's thread.
class GameThreadTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameThread::claim();
        game_ = std::this_thread::get_id();
    }
    void TearDown() override {
        // Calls still queued may hold a pointer to this fixture, so they are run while it and the
        // engine state still exist.
        GameThread::runQueued();
        EngineTest::TearDown();
    }
    // Makes `calls` calls from a thread of their own, and waits until that thread is done.
    void callFromAnotherThread(int calls) {
        std::thread other([&] {
            EXPECT_FALSE(GameThread::isCurrent());
            for (int i = 0; i < calls; ++i) {
                // The index is copied because the loop is long over when the call runs.
                GameThread::runOrQueue([this, i] {
                    ran_.push_back(std::to_string(i));
                    threads_.push_back(std::this_thread::get_id());
                });
            }
        });
        other.join();
    }

    std::thread::id game_;
    std::vector<std::string> ran_;
    std::vector<std::thread::id> threads_;
};

TEST_F(GameThreadTest, ACallFromAnotherThreadRunsAtTheNextFrameOnTheGamesThread) {
    callFromAnotherThread(3);
    EXPECT_TRUE(ran_.empty()) << "nothing runs before the game's next frame";
    // The helper thread has been joined, so the count is exact and not a snapshot of a race.
    EXPECT_EQ(GameThread::queued(), 3);
    advance(0.016);
    EXPECT_EQ(ran_, (std::vector<std::string>{"0", "1", "2"}));
    for (auto id : threads_) EXPECT_EQ(id, game_);
    EXPECT_EQ(GameThread::queued(), 0);
}

TEST_F(GameThreadTest, ACallOnTheGamesThreadRunsAtOnce) {
    EXPECT_TRUE(GameThread::isCurrent());
    GameThread::runOrQueue([this] { ran_.push_back("now"); });
    EXPECT_EQ(ran_, std::vector<std::string>{"now"});
    EXPECT_EQ(GameThread::queued(), 0);
}

TEST_F(GameThreadTest, QueuedCallsRunWhileTheClockStandsAndAFailureEndsOnlyItsCall) {
    std::vector<std::string> reports;
    engine::Director::get().setErrorReport(
        [&](const std::string& message, const std::string&) { reports.push_back(message); });
    engine::Director::get().setPaused(true);
    std::thread other([&] {
        // The exception must reach the error report with its message and leave the next queued
        // call to run.
        GameThread::runOrQueue([] { throw std::runtime_error("queued failure"); });
        GameThread::runOrQueue([] { engine::Director::get().setPaused(false); });
    });
    other.join();
    const auto before = engine::Director::get().now();
    // The queue has to run before the clock moves: the second call lifts the pause, and only then
    // can this same frame add its 16000 microseconds. With the opposite order the time would still
    // equal the earlier reading.
    engine::Director::get().advanceFrame(16000);
    EXPECT_EQ(reports, std::vector<std::string>{"queued failure"});
    EXPECT_FALSE(engine::Director::get().isPaused()) << "the call after the failing one ran";
    EXPECT_EQ(engine::Director::get().now(), before + 16000)
        << "the resumed clock takes the frame it was resumed in";
}

}  // namespace
