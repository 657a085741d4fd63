// Even motion at a display's rate: a minute of the built-in player's game, presented at 60
// and 120 Hz by the headless runner, and how uneven the world layer's on-screen steps are
// from frame to frame, drawn between steps (as the window draws) beside drawn exactly at the
// simulated state (as every frame was drawn before), from the same run.
#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>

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
    return 0;
}
