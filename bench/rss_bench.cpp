// Resident memory of the whole game: the peak of a 60-second headless autoplay run (beside the
// same run decoding every image, as it did before it decoded only what it draws), and the
// windowed game's a few seconds into autoplay (SDL's dummy video driver with the software
// renderer, whose textures live in main memory too: decoded copies kept beside them would show).
// On an X server (Xvfb, started here) the windowed game with the software renderer stands
// beside a minimal SDL program that opens the same window and presents empty frames: what
// the game adds above SDL and the X client libraries.
#include "VirtualDisplay.h"

#include <SDL.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The peak resident kB of a 60-second headless autoplay run (with `extra` on its command line,
// if any), or -1.
long headlessPeakKb(const char* extra) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        // Quiet: the game's console lines are not the figure.
        std::freopen("/dev/null", "w", stdout);
        execl(PLIMZO_BINARY, PLIMZO_BINARY, "--headless", "--autoplay", "--seed", "3", "--until",
              "60", "--prefs", "/tmp/plimzo-bench-prefs.dat", extra, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // The child's own figure: wait4 gives it alone, where RUSAGE_CHILDREN is the largest so far.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "rss bench: the game run failed (status %d)\n", status);
        return -1;
    }
    return usage.ru_maxrss;
}

// The headless run decodes only what it draws (here nothing); beside it the same run told to
// decode every image when first asked for.
int headlessPeak() {
    const long whenDrawn = headlessPeakKb(nullptr);
    const long all = headlessPeakKb("--decode-all-images");
    if (whenDrawn < 0 || all < 0) return 1;
    std::printf("rss.headless_mb: %.1f MB\n", static_cast<double>(whenDrawn) / 1024.0);
    std::printf("rss.headless_decode_all_mb: %.1f MB\n", static_cast<double>(all) / 1024.0);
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

// The reference program: the game's window, software renderer and framebuffer setting, and
// nothing else. Runs until SIGTERM (which SDL turns into a quit).
int minimalWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("plimzo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1136, 640, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return 1;
    for (bool quit = false; !quit;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Resident kB of `argv` six seconds after it starts with `env` added, or -1.
long residentAfterStart(const std::vector<std::string>& env, std::vector<std::string> argv) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        for (const auto& v : env) putenv(const_cast<char*>(v.c_str()));
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    sleep(6);
    const long kb = residentKb(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return kb;
}

int windowedX11() {
    testsupport::VirtualDisplay display(1280, 800);
    if (!display.running()) {
        std::fprintf(stderr, "rss bench: no X server for the window figures (%s)\n",
                     display.why().c_str());
        return 1;
    }
    const std::string prefs = "/tmp/plimzo-bench-x11-" + std::to_string(getpid()) + ".dat";
    const std::vector<std::string> env = {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11",
                                          "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"};
    unsetenv("WAYLAND_DISPLAY");
    const long game = residentAfterStart(env, {PLIMZO_BINARY, "--autoplay", "--prefs", prefs});
    std::remove(prefs.c_str());
    const long minimal = residentAfterStart(env, {"/proc/self/exe", "--minimal-window"});
    if (game < 0 || minimal < 0) {
        std::fprintf(stderr, "rss bench: a window under Xvfb failed (game %ld, minimal %ld)\n",
                     game, minimal);
        return 1;
    }
    std::printf("rss.window_game_mb.software_x11: %.1f MB\n", static_cast<double>(game) / 1024.0);
    std::printf("rss.window_minimal_sdl_mb.software_x11: %.1f MB\n",
                static_cast<double>(minimal) / 1024.0);
    return 0;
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

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--minimal-window") return minimalWindow();
    int failed = headlessPeak();
    failed |= windowed();
    failed |= windowedX11();
    return failed;
}
