// The game's one thread. Everything of the game runs on it; a host may still call in from
// threads of its own (a phone's UI thread, a service's worker). Such calls wait in a queue
// and run at the start of the next frame, in the order in which they came, under the guard.
#pragma once

#include <functional>

namespace engine {

class GameThread {
public:
    // Makes the calling thread the game's thread; the starts call it first.
    static void claim();
    // Whether the calling thread is the game's. Before any claim every thread is (a program
    // or a test that never starts the game has only one).
    static bool isCurrent();

    // Runs `fn` at once on the game's thread; from any other thread, queues it for the next
    // frame. Safe to call from any thread.
    static void runOrQueue(std::function<void()> fn);
    // Runs what is queued, each under the director's guard (the director, at every frame);
    // gives how many ran.
    static int runQueued();
    // How many calls wait.
    static int queued();
};

}  // namespace engine
