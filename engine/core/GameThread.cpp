/*
 * Passes calls from other threads to the game's thread. One shared state holds the owner's id and
 * a mutex-guarded queue; runOrQueue either runs a call at once or appends it, and runQueued takes
 * the whole queue out and runs it in order.
 */
#include "engine/core/GameThread.h"

#include "engine/core/Director.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {

namespace {

struct State {
    std::atomic<bool> claimed{false};
    std::atomic<std::thread::id> owner{};
    std::mutex lock;
    std::deque<std::function<void()>> calls;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void GameThread::claim() {
    // The owner is stored before the flag, so a thread that sees the first claim also sees whose
    // it is.
    state().owner.store(std::this_thread::get_id());
    state().claimed.store(true);
}

bool GameThread::isCurrent() {
    return !state().claimed.load() || state().owner.load() == std::this_thread::get_id();
}

void GameThread::runOrQueue(std::function<void()> fn) {
    if (!fn) return;
    if (isCurrent()) {
        Director::get().guard(fn);
        return;
    }
    std::lock_guard<std::mutex> hold(state().lock);
    state().calls.push_back(std::move(fn));
}

int GameThread::runQueued() {
    std::deque<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> hold(state().lock);
        due.swap(state().calls);
    }
    // The lock is not held while they run: a call may queue another, for the next frame.
    for (auto& fn : due) Director::get().guard(fn);
    // Calls that threw count too, as the guard ends only the one that failed.
    return static_cast<int>(due.size());
}

int GameThread::queued() {
    std::lock_guard<std::mutex> hold(state().lock);
    return static_cast<int>(state().calls.size());
}

}  // namespace engine
