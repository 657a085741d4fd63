// Paces frames to a target rate when the display does not (no vsync, or a window in the
// background): each frame's deadline is the last one plus exactly one period, kept in
// counter ticks so that a 60 Hz target holds 16.667 ms on average instead of whole
// milliseconds. A frame that is late by more than a period starts a new schedule rather
// than being followed by a burst of frames that catch up.
#pragma once

#include <cstdint>

namespace engine {

class FramePacer {
public:
    // `frequency` counter ticks a second, `hz` frames a second.
    FramePacer(uint64_t frequency, double hz);

    // The counter value to wait for after the frame that started at `frameStart`.
    uint64_t deadlineAfter(uint64_t frameStart);
    // Forgets the schedule (the window came back, pacing was off).
    void restart() { scheduled_ = false; }

    double periodTicks() const { return period_; }

private:
    double period_;    // counter ticks a frame, fractional
    double next_ = 0;  // the next deadline, fractional ticks
    bool scheduled_ = false;
};

// Waits until the performance counter reaches `deadline`: sleeps while more than two
// milliseconds remain, then yields, so that the wait ends within a fraction of a millisecond.
void waitUntilCounter(uint64_t deadline);

}  // namespace engine
