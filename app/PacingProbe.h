// The pacing figures of a headless run at a simulated display rate (--display-hz): at every
// presented frame, where the world layer is drawn (between steps, as the window draws it)
// and where the simulation has it. Over the frames during which the runner moves at its
// normal speed throughout, the largest on-screen step of the world layer from one frame to
// the next divided by the smallest: 1 is perfectly even motion; 99 stands for unbounded
// (some frames do not move at all).
#pragma once

#include "engine/core/Time.h"

#include <string>
#include <vector>

namespace app {

class PacingProbe {
public:
    explicit PacingProbe(int displayHz) : hz_(displayHz) {}
    // Called after the clock reached the frame time `t`.
    void frame(engine::Micros t);

    static constexpr double kUnbounded = 99;
    // Largest over smallest frame-to-frame step, drawn between steps and drawn exactly.
    double unevenness() const;
    double unevennessWithoutInterpolation() const;
    // "pacing at 60 Hz: motion unevenness 1.000, without interpolation 2.000, over 3480 frames"
    std::string report() const;

private:
    struct Sample {
        bool normal = false;          // the runner at its normal speed, steps regular so far
        double drawn = 0, exact = 0;  // the world layer's x, drawn and simulated
        engine::Micros stepAt = -1;   // the world layer's last step
        engine::Micros span = 0;      // and how long after the one before
    };
    // The frame-to-frame steps of the frames that count.
    void tally(std::vector<double>& drawn, std::vector<double>& exact) const;
    static double ratio(const std::vector<double>& steps);
    int hz_;
    std::vector<Sample> samples_;
};

}  // namespace app
