// How fast the headless game runs, in simulated seconds per wall second on one core: a run
// played by the built-in player, and the title screen left alone, side by side in one run.
// Each is timed over a long and a short session and the difference taken, so that start-up
// (decoding the sheets, building the screens) does not count.
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double wallSeconds(const std::string& args, double until) {
    std::string prefs = "/tmp/plimzo-sim-bench-" + std::to_string(::getpid()) + ".prefs";
    std::remove(prefs.c_str());
    std::string cmd = std::string("taskset -c 0 ") + PLIMZO_BINARY + " --headless --seed 3 " +
                      args + " --prefs " + prefs + " --until " + std::to_string(until) +
                      " >/dev/null 2>&1";
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::remove(prefs.c_str());
    if (rc != 0) std::fprintf(stderr, "sim_speed_bench: '%s' failed (%d)\n", cmd.c_str(), rc);
    return wall;
}

double simPerWall(const std::string& args) {
    constexpr double shortRun = 10, longRun = 610;
    double best = 1e9;
    // The fastest of three: other work on the machine only ever slows a run down.
    for (int i = 0; i < 3; ++i) {
        double d = wallSeconds(args, longRun) - wallSeconds(args, shortRun);
        if (d > 0 && d < best) best = d;
    }
    return (longRun - shortRun) / best;
}

}  // namespace

int main() {
    double autoplay = simPerWall("--autoplay");
    double title = simPerWall("--start title");
    std::printf("sim.autoplay_sim_seconds_per_wall_second: %.0f ratio\n", autoplay);
    std::printf("sim.title_sim_seconds_per_wall_second: %.0f ratio\n", title);
    // What the player adds: the same simulated time with and without it.
    std::printf("sim.autoplay_vs_title_cost: %.2f ratio\n", title / autoplay);
    return 0;
}
