// Runs the director without a window: simulated frames at a fixed rate until a simulated
// time, with screenshots at chosen instants. Results do not depend on the frame rate: an HTTP
// request completes in a clock event at the instant it was started, the runner waiting in
// wall time for its answer (bounded by the request's time limit).
#pragma once

#include "engine/core/Time.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Screenshot {
    double time = 0;   // simulated seconds
    std::string path;  // PNG file
};

struct HeadlessOptions {
    double until = 0;  // simulated seconds from process start
    int fps = 60;      // simulated frame rate
    std::vector<Screenshot> screenshots;
    std::function<void(Micros)> afterFrame;  // called at each frame time, once the clock is there
};

class HeadlessRunner {
public:
    using Shooter = std::function<bool(const std::string& path)>;
    // Returns when `until` is reached or the game asked to quit. The shooter renders the
    // frame at each screenshot's instant.
    static void run(const HeadlessOptions& options, const Shooter& shoot);
};

}  // namespace engine
