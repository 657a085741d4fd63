// Even motion at a display's rate: a minute of the built-in player's game, presented at 60
// and 120 Hz by the headless runner, and how uneven the world layer's on-screen steps are
// from frame to frame, drawn between steps (as the window draws) beside drawn exactly at the
// simulated state (as every frame was drawn before), from the same run. Then the windowed
// game on an X server (Xvfb, started here) with the software renderer, paced by the loop: the
// intervals between presents from its frame log (the time each present returned, as the
// display is handed the pictures), their median and 95th percentile beside the display's
// period.
#include "VirtualDisplay.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The runner's pacing line: "pacing at N Hz: motion unevenness A, without interpolation B, ..."
bool pacing(int hz, double& drawn, double& exact) {
    std::string prefs = "/tmp/plimzo-pacing-bench-" + std::to_string(::getpid()) + ".prefs";
    std::remove(prefs.c_str());
    std::string cmd = std::string(PLIMZO_BINARY) +
                      " --headless --autoplay --seed 3 --until 60 --display-hz " +
                      std::to_string(hz) + " --prefs " + prefs + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(cmd.c_str(), "r"), pclose);
    bool found = false;
    char line[512];
    while (out && std::fgets(line, sizeof line, out.get())) {
        int n = 0;
        if (std::sscanf(line, "pacing at %d Hz: motion unevenness %lf, without interpolation %lf",
                        &n, &drawn, &exact) == 3 &&
            n == hz)
            found = true;
    }
    std::remove(prefs.c_str());
    return found;
}

// The present-to-present intervals (ms) of the windowed game's frames, after its first
// two seconds (loading), over `seconds` of autoplay.
std::vector<double> windowIntervals(const std::string& display, int seconds) {
    const std::string tag = std::to_string(::getpid());
    const std::string log = "/tmp/plimzo-pacing-frames-" + tag + ".txt";
    const std::string prefs = "/tmp/plimzo-pacing-window-" + tag + ".prefs";
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("PLIMZO_FRAME_LOG", log.c_str(), 1);
        execl(PLIMZO_BINARY, PLIMZO_BINARY, "--autoplay", "--prefs", prefs.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    sleep(static_cast<unsigned>(2 + seconds));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<double> intervals;
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);  // the column names
    double elapsed = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long frame = 0;
        double work = 0, present = 0, interval = 0;
        if (!(fields >> frame >> work >> present >> interval)) continue;
        elapsed += interval;
        if (elapsed > 2000) intervals.push_back(interval);
    }
    std::remove(log.c_str());
    std::remove(prefs.c_str());
    return intervals;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main() {
    for (int hz : {60, 120}) {
        double drawn = 0, exact = 0;
        if (!pacing(hz, drawn, exact)) {
            std::fprintf(stderr, "pacing_bench: no pacing line at %d Hz\n", hz);
            return 1;
        }
        std::printf("pacing.motion_unevenness.hz%d: %.3f ratio\n", hz, drawn);
        std::printf("pacing.motion_unevenness_without_interpolation.hz%d: %.3f ratio\n", hz, exact);
    }
    testsupport::VirtualDisplay display(1280, 800);
    if (!display.running()) {
        std::fprintf(stderr, "pacing_bench: no X server for the window figures (%s)\n",
                     display.why().c_str());
        return 1;
    }
    const std::vector<double> intervals = windowIntervals(display.name(), 8);
    if (intervals.size() < 60) {
        std::fprintf(stderr, "pacing_bench: the windowed game logged %zu frames\n",
                     intervals.size());
        return 1;
    }
    // The loop paces the software renderer to 60 Hz (Xvfb's rate).
    std::printf("pacing.window_frame_period_ms.software_x11: %.3f ms\n", 1000.0 / 60);
    std::printf("pacing.window_present_interval_p50_ms.software_x11: %.3f ms\n",
                percentile(intervals, 0.5));
    std::printf("pacing.window_present_interval_p95_ms.software_x11: %.3f ms\n",
                percentile(intervals, 0.95));
    return 0;
}
