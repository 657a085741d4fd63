// How fast the headless game runs, in simulated seconds per wall second on one core: a run
// played by the built-in player, and the title screen left alone, side by side in one run.
// Each is timed over a long and a short session and the difference taken, so that start-up
// (decoding the sheets, building the screens) does not count. The title screen is the
// reference for the player: the same game over the same simulated time, without the player.
// Beside them, the start of a run that decodes no image it does not draw against the same
// start decoding every image. PLIMZO_BENCH_CPU picks the core (0 unless set), so that a quiet one
// can be chosen.
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string benchCpu() {
    const char* cpu = std::getenv("PLIMZO_BENCH_CPU");
    std::string text = cpu && *cpu ? cpu : "0";
    // Only a core number reaches the shell.
    for (char c : text)
        if (c < '0' || c > '9') return "0";
    return text;
}

double wallSeconds(const std::string& args, double until) {
    std::string prefs = "/tmp/plimzo-sim-bench-" + std::to_string(::getpid()) + ".prefs";
    std::remove(prefs.c_str());
    std::string cmd = "taskset -c " + benchCpu() + " " + PLIMZO_BINARY + " --headless --seed 3 " +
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
    // The fastest of five of each: other work on the machine only ever slows a run down. Taken
    // apart, not as the fastest difference, because the title screen's difference is a few
    // milliseconds, about what one slow start-up adds.
    double bestLong = 1e9, bestShort = 1e9;
    for (int i = 0; i < 5; ++i) {
        bestLong = std::min(bestLong, wallSeconds(args, longRun));
        bestShort = std::min(bestShort, wallSeconds(args, shortRun));
    }
    double d = bestLong - bestShort;
    return d > 0 ? (longRun - shortRun) / d : 0;
}

}  // namespace

// Start-up: a run screen built at once and a tenth of a second of it, as it is (images decoded
// only when drawn, which here is never) against the same run told to decode every image as
// it is first asked for. The fastest of seven of each.
double startVsDecodeAll() {
    double lazy = 1e9, all = 1e9;
    for (int i = 0; i < 7; ++i) {
        lazy = std::min(lazy, wallSeconds("--start run", 0.1));
        all = std::min(all, wallSeconds("--start run --decode-all-images", 0.1));
    }
    return lazy / all;
}

int main() {
    double autoplay = simPerWall("--autoplay");
    double title = simPerWall("--start title");
    std::printf("sim.autoplay_sim_seconds_per_wall_second: %.0f ratio\n", autoplay);
    std::printf("sim.title_sim_seconds_per_wall_second: %.0f ratio\n", title);
    // What the player adds: the same simulated time with and without it.
    std::printf("sim.autoplay_vs_title_cost: %.2f ratio\n", title / autoplay);
    std::printf("sim.headless_start_vs_decode_all: %.3f ratio\n", startVsDecodeAll());
    return 0;
}
