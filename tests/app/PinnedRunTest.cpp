// The real game binary, run headless from its standalone start, gives the trace it gave
// when these hashes were pinned, at every frame rate. A change that is meant to change the
// game's behaviour updates the pinned hash in the same commit, saying why; the failure
// message prints the hash the run gave.
#include "engine/net/Digest.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Start pressed on the title, a pendulum spawned ahead, a jump over the first spike, the
// pause button and the resume button, a spear spawned, jumps until the run ends on a spike,
// play again from the result panel and one jump in the new run.
const char* kScript = R"(# pinned run
6.000 tap 852 360
6.500 spawn ball 1700 500
7.800 tap 600 300
9.000 tap 70 580
10.500 tap 568 400
12.000 spawn spear 2200 140
12.500 tap 600 300
14.000 tap 600 300
15.500 tap 600 300
17.500 tap 568 245
19.000 tap 600 300
)";

struct PinnedRun {
    const char* name;
    std::vector<std::string> args;  // besides --headless, --fps, --prefs and --trace
    const char* md5;                // of the trace file
};

const PinnedRun kRuns[] = {
    {"Script",
     {"--script", "@script", "--seed", "5", "--until", "22"},
     "9e51281b54a857ae2e16dbcd467ceae2"},
    {"AutoplayHazards",
     {"--autoplay", "--hazards", "--seed", "4", "--until", "40"},
     "8f4c1065d9497e3d16578e4489cfad96"},
};

struct Case {
    const PinnedRun* run;
    int fps;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const auto& run : kRuns)
        for (int fps : {30, 60, 144}) cases.push_back({&run, fps});
    return cases;
}

class PinnedRunTest : public ::testing::TestWithParam<Case> {
protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plimzo-pinned-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs the binary from the repository root (where res/ is) and gives its exit status.
    int runGame(std::vector<std::string> args) {
        args.insert(args.begin(), PLIMZO_BINARY);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, PLIMZO_BINARY, nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_P(PinnedRunTest, TheTraceHashIsThePinnedOne) {
    const Case& c = GetParam();
    const fs::path script = dir / "pinned.script";
    std::ofstream(script) << kScript;
    const fs::path trace = dir / "trace.jsonl";

    std::vector<std::string> args = {
        "--headless", "--fps",       std::to_string(c.fps), "--prefs", (dir / "prefs").string(),
        "--trace",    trace.string()};
    for (const auto& a : c.run->args) args.push_back(a == "@script" ? script.string() : a);
    ASSERT_EQ(runGame(args), 0);

    const std::string text = readAll(trace);
    ASSERT_FALSE(text.empty()) << "the run wrote no trace";
    EXPECT_EQ(engine::md5Hex(text), c.run->md5)
        << c.run->name << " at " << c.fps << " fps gave a different trace (" << text.size()
        << " bytes). If the game's behaviour was meant to change, pin the hash it gave (the first "
           "value above) in kRuns, with the reason in the commit.";
}

INSTANTIATE_TEST_SUITE_P(RealGame, PinnedRunTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.run->name) + "At" +
                                    std::to_string(param.param.fps) + "Fps";
                         });

}  // namespace
