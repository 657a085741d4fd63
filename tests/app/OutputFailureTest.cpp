// The real binary run headless: output it cannot write, and inputs it must refuse, end the run
// with a non-zero status and one line on standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable. It is passed to posix_spawn so that the
// game runs with the test's own environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

class OutputFailureTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plimzo-output-XXXXXX").string();
        // mkdtemp writes the name it chose over the X characters, so it needs the string's own
        // writable buffer, and the folder's path is known only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure there instead of throwing, so a
        // leftover file does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    struct Result {
        // The -1 also stays when the process could not be started or waited for, so the checks for
        // a status above 0 fail in those cases too.
        int status = -1;  // the exit status, or -1 for a signal
        std::vector<std::string> stderrLines;
    };

    // Runs the binary from the repository root with its standard error to a file.
    Result runGame(std::vector<std::string> args) {
        args.insert(args.begin(), PLIMZO_BINARY);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errors = (dir / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        Result r;
        pid_t pid = 0;
        int spawned = ::posix_spawn(&pid, PLIMZO_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return r;
        // A run that blocks (on a FIFO nobody reads) is ended after a generous while: the test
        // fails instead of hanging.
        int status = 0;
        pid_t waited = 0;
        for (int i = 0; i < 600 && waited == 0; ++i) {
            waited = ::waitpid(pid, &status, WNOHANG);
            if (waited == 0) ::usleep(50000);
        }
        if (waited == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.stderrLines.push_back("(the run did not end: killed)");
            return r;
        }
        if (waited != pid) return r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(errors);
        for (std::string line; std::getline(in, line);) r.stderrLines.push_back(line);
        return r;
    }
};

TEST_F(OutputFailureTest, EachFailureExitsNonZeroWithOneLineOnStandardError) {
    const std::string prefs = (dir / "prefs.dat").string();
    fs::create_directory(dir / "folder");
    std::ofstream(dir / "nul.script", std::ios::binary) << std::string("0.5 tap 1 2\0x\n", 14);
    // A FIFO that nothing reads: opening it for writing would wait for ever.
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after --headless --until 0.2 --prefs FILE
        std::string line;               // the start of the one line on stderr
    };
    const Case cases[] = {
        {"a screenshot in a missing folder",
         {"--screenshot", "0.1:" + (dir / "missing" / "a.png").string()},
         "plimzo: screenshot failed: "},
        {"a screenshot on a full disk",
         {"--screenshot", "0.1:/dev/full"},
         "plimzo: screenshot failed: /dev/full"},
        {"a trace on a full disk",
         {"--trace", "/dev/full"},
         "plimzo: cannot write the trace /dev/full"},
        {"a trace to a FIFO",
         {"--trace", fifo},
         "plimzo: cannot write the trace " + fifo + " (not a regular file)"},
        {"a screenshot to a FIFO",
         {"--screenshot", "0.1:" + fifo},
         "plimzo: screenshot failed: " + fifo},
        {"a trace in a missing folder",
         {"--trace", (dir / "missing" / "t.jsonl").string()},
         "plimzo: cannot write the trace "},
        {"a screenshot after the end",
         {"--screenshot", "0.5:" + (dir / "late.png").string()},
         "plimzo: --screenshot "},
        {"a script that is a folder",
         {"--script", (dir / "folder").string()},
         "plimzo: cannot read script "},
        {"a NUL byte in a script", {"--script", (dir / "nul.script").string()}, "plimzo: "},
        {"an empty preference path", {"--prefs", ""}, "plimzo: --prefs: bad value ''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--headless", "--until", "0.2", "--prefs", prefs};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = runGame(args);
        EXPECT_GT(r.status, 0);
        ASSERT_FALSE(r.stderrLines.empty());
        EXPECT_EQ(r.stderrLines[0].find(c.line), 0u) << r.stderrLines[0];
        // Refused options also print the usage; output failures print exactly one line.
        if (r.status != 2) {
            EXPECT_EQ(r.stderrLines.size(), 1u);
        }
    }
    // The NUL byte is named with the script's file and line.
    Result r = runGame({"--headless", "--until", "0.2", "--prefs", prefs, "--script",
                        (dir / "nul.script").string()});
    ASSERT_EQ(r.stderrLines.size(), 1u);
    EXPECT_NE(r.stderrLines[0].find("nul.script:1: the line holds a NUL byte"), std::string::npos)
        << r.stderrLines[0];
}

// The counterpart of the failures above: the same options with writable paths must leave standard
// error empty, which shows that the lines seen there come from the failures.
TEST_F(OutputFailureTest, ARunThatWritesEverythingExitsZero) {
    const fs::path shot = dir / "a.png";
    const fs::path trace = dir / "t.jsonl";
    Result r = runGame({"--headless", "--until", "0.2", "--prefs", (dir / "prefs.dat").string(),
                        "--trace", trace.string(), "--screenshot", "0.1:" + shot.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.stderrLines.empty());
    // file_size throws when the file does not exist, so a missing file fails the test as well as
    // an empty one.
    EXPECT_GT(fs::file_size(shot), 0u);
    EXPECT_GT(fs::file_size(trace), 0u);
}

}  // namespace
