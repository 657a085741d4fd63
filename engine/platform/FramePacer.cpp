#include "engine/platform/FramePacer.h"

#include <SDL.h>

#include <thread>

namespace engine {

FramePacer::FramePacer(uint64_t frequency, double hz)
    : period_(static_cast<double>(frequency) / (hz > 0 ? hz : 60)) {}

uint64_t FramePacer::deadlineAfter(uint64_t frameStart) {
    const auto start = static_cast<double>(frameStart);
    if (!scheduled_ || next_ + period_ < start) {
        // First frame, or behind by more than a frame: the schedule starts again here.
        next_ = start;
        scheduled_ = true;
    }
    next_ += period_;
    return static_cast<uint64_t>(next_);
}

void waitUntilCounter(uint64_t deadline) {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t twoMs = frequency / 500;
    for (;;) {
        const uint64_t now = SDL_GetPerformanceCounter();
        if (now >= deadline) return;
        const uint64_t left = deadline - now;
        if (left > twoMs) {
            // Sleeps may overshoot by about a millisecond: stop short by one.
            SDL_Delay(static_cast<Uint32>((left - twoMs / 2) * 1000 / frequency));
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace engine
