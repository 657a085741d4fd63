// Peak resident memory of a 60-second headless autoplay run of the whole game.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main() {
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
