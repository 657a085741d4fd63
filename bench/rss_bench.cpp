// Resident memory of the whole game: the peak of a 60-second headless autoplay run, and the
// windowed game's a few seconds into autoplay (SDL's dummy video driver with the software
// renderer, whose textures live in main memory too: decoded copies kept beside them would show).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int headlessPeak() {
    pid_t pid = fork();
    if (pid == 0) {
        // Quiet: the game's console lines are not the figure.
        std::freopen("/dev/null", "w", stdout);
        execl(PLIMZO_BINARY, PLIMZO_BINARY, "--headless", "--autoplay", "--seed", "3", "--until",
              "60", "--prefs", "/tmp/plimzo-bench-prefs.dat", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "rss bench: the game run failed (status %d)\n", status);
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("rss.game_peak_mb: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

// VmRSS of a process in kB, or -1.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

int windowed() {
    const std::string prefs = "/tmp/plimzo-bench-window-" + std::to_string(getpid()) + ".dat";
    // What is printed so far must not go out a second time from the child.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(PLIMZO_BINARY, PLIMZO_BINARY, "--autoplay", "--prefs", prefs.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The loading screen's second, the title and the first seconds of a run.
    sleep(6);
    const long kb = residentKb(pid);
    // SDL turns the signal into a quit: the window closes as when the user closes it.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::remove(prefs.c_str());
    if (kb < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "rss bench: the windowed game failed (status %d)\n", status);
        return 1;
    }
    std::printf("rss.window_game_mb: %.1f MB\n", static_cast<double>(kb) / 1024.0);
    return 0;
}

}  // namespace

int main() {
    int failed = headlessPeak();
    failed |= windowed();
    return failed;
}
