// The windowed game on an X server with SDL's software renderer: its window's pictures reach
// the screen without any GL driver in the process. The game runs under Xvfb, started here.
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs the game as a child process and inspects it from outside. The fixture spawns it with a
// rebuilt environment, reads its console through a pipe and, in teardown, ends it and removes its
// preferences file. The test first waits for the line that names the renderer, then scans the
// process's memory map for GL libraries, so the child must still be alive at that point.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The libraries of a GL stack: the dispatch library, GLX and EGL, and Mesa's drivers.
bool isGlLibrary(const std::string& path) {
    const std::string file = fs::path(path).filename().string();
    // The dot in "libGL." matters: libGL.so.1 matches, while libGLU.so.1 does not.
    for (const char* prefix : {"libGL.", "libGLX", "libEGL", "libGLdispatch", "libglapi",
                               "libgallium", "libLLVM", "libOpenGL"}) {
        if (file.rfind(prefix, 0) == 0) return true;
    }
    return path.find("/dri/") != std::string::npos;
}

class SoftwareWindowTest : public ::testing::Test {
protected:
    // Stays -1 until a spawn. The check for a positive value in TearDown matters because kill(-1,
    // ...) would signal every process the user may signal.
    pid_t pid = -1;
    int out = -1;
    std::string prefs;

    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            // Polls for up to 5 s (500 waits of 10 ms); waitpid returns 0 while the child still
            // runs and reaps it once it has ended.
            for (int i = 0; i < 500 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Signal 0 only probes: it fails for a child reaped above and succeeds for one that
            // ignored SIGTERM.
            if (::kill(pid, 0) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        if (out >= 0) ::close(out);
        if (!prefs.empty()) std::remove(prefs.c_str());
    }

    // Starts the windowed game on `display`, its standard output to a pipe.
    void start(const std::string& display) {
        prefs = (fs::temp_directory_path() /
                 ("plimzo-software-window-" + std::to_string(::getpid()) + ".dat"))
                    .string();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            for (const char* drop :
                 {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_RENDER_DRIVER=",
                  "SDL_AUDIODRIVER=", "SDL_FRAMEBUFFER_ACCELERATION=", "XAUTHORITY="}) {
                // An emptied string marks the entry as dropped. Left in, an inherited DISPLAY
                // would stand before the one added below, and WAYLAND_DISPLAY could draw SDL away
                // from the X server.
                if (v.rfind(drop, 0) == 0) v.clear();
            }
            if (!v.empty()) env.push_back(v);
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("SDL_RENDER_DRIVER=software");
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        // The pointers lead into the strings of env, so they are taken only after its last
        // push_back; growth could move the strings.
        for (auto& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {PLIMZO_BINARY, "--autoplay", "--prefs", prefs};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child keeps the write end only as its standard output. With the parent's copy closed
        // after the spawn, the reader sees end of file when the game exits.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        int spawned =
            ::posix_spawn(&pid, PLIMZO_BINARY, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out = fds[0];
        ASSERT_EQ(spawned, 0);
    }

    // The first console line that starts with `prefix`, waiting at most `seconds`.
    std::string lineStarting(const std::string& prefix, int seconds) {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            size_t at = 0;
            // Only complete lines are compared: after "foo\nrend", "foo" is dropped and "rend"
            // waits for the next read.
            while ((at = text.find('\n')) != std::string::npos) {
                std::string line = text.substr(0, at);
                text.erase(0, at + 1);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            // Recomputed every round, so a stream of other lines cannot stretch the total wait.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            pollfd p{out, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return {};
            char buffer[4096];
            ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0) return {};
            text.append(buffer, static_cast<size_t>(n));
        }
    }
};

TEST_F(SoftwareWindowTest, ShowsItsFramesWithoutAnyGlLibrary) {
    testsupport::VirtualDisplay display(1280, 800);
    if (!display.running()) GTEST_SKIP() << display.why();
    start(display.name());
    const std::string renderer = lineStarting("renderer ", 60);
    ASSERT_FALSE(renderer.empty()) << "the game wrote no renderer line";
    EXPECT_EQ(renderer.rfind("renderer software, window surface without GL, vsync off", 0), 0u)
        << renderer;
    // Frames of the loading screen and the title have been shown by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    ASSERT_TRUE(maps) << "the game ended early";
    std::string line;
    std::vector<std::string> gl;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        // Anonymous mappings and entries such as [heap] have no path.
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        // A library is usually mapped as several neighbouring segments, so comparing with the last
        // path found lists it once.
        if (isGlLibrary(path) && (gl.empty() || gl.back() != path)) gl.push_back(path);
    }
    std::ostringstream found;
    for (const auto& g : gl) found << g << "\n";
    EXPECT_TRUE(gl.empty()) << "GL libraries in the game's process:\n" << found.str();
}

}  // namespace
