// The real game binary, run headless from its standalone start or from the toolkit's
// launcher, gives the trace it gave when these hashes were pinned, at every frame rate. A change
// that is meant to change the game's behaviour updates the pinned hash in the same commit, saying
// why; the failure message prints the hash the run gave.
#include "engine/net/Digest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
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

// From the launcher into the level-select demo: a drag released in the second item's slot;
// a drag during the snap that leaves the strip at rest exactly on the border of the second and
// third slots (the second's); a (1, 1) step, too short to drag, then a second one that drags;
// next twice (the second press during the snap finds the same item again), pre, and a drag
// released past the strip's end.
const char* kCarouselScript = R"(# pinned carousel
0.500 tap 568 620
2.000 down 1 568 380
2.050 move 1 468 380
2.100 move 1 368 380
2.150 move 1 268 380
2.200 up 1 268 380
2.300 down 2 518 380
2.350 move 2 408 380
2.400 move 2 298 380
2.800 up 2 298 380
3.500 down 3 518 380
3.510 move 3 519 381
3.520 move 3 520 382
3.530 up 3 520 382
4.200 tap 508 240
4.400 tap 508 240
5.200 tap 628 240
5.300 down 4 418 380
5.320 move 4 318 380
5.900 up 4 1018 480
)";

// From the launcher into the rank screen on a first visit, with the service unreachable: a
// name too long (its toast), a name taken and confirmed (the panel shrinks, the name is sent
// and fails: its toast), the rename panel opened, confirm pressed before a name is taken, and
// a second name confirmed.
const char* kPanelScript = R"(# pinned name panel
0.500 tap 568 580
1.500 tap 568 328
1.600 text abcdefghi
1.800 tap 568 328
1.900 text 小明
2.000 tap 568 266
2.600 tap 672 517
3.000 tap 568 266
3.200 tap 568 328
3.300 text WWWWWWWW
3.500 tap 568 266
)";

const std::vector<int> kGameRates = {30, 60, 144};
const std::vector<int> kToolkitRates = {30, 37, 60, 90, 144, 240};

struct PinnedRun {
    const char* name;
    std::vector<std::string> args;  // besides --headless, --fps, --prefs and --trace
    const char* md5;                // of the trace file
    const std::vector<int>* rates;
};

// "@script" is the run's script file, "@port" a loopback port where nothing answers.
const PinnedRun kRuns[] = {
    {"Script",
     {"--script", "@script", "--seed", "5", "--until", "22"},
     "9e51281b54a857ae2e16dbcd467ceae2",
     &kGameRates},
    {"AutoplayHazards",
     {"--autoplay", "--hazards", "--seed", "4", "--until", "40"},
     "8f4c1065d9497e3d16578e4489cfad96",
     &kGameRates},
    {"Carousel",
     {"--start", "launcher", "--script", "@carousel", "--seed", "3", "--until", "7"},
     "5212607cd5738bdaee8b4c30c7fffc52",
     &kToolkitRates},
    {"NamePanel",
     {"--start", "launcher", "--language", "cn", "--script", "@panel", "--seed", "3", "--until",
      "5", "--rank-host", "127.0.0.1", "--rank-port", "@port"},
     "ebcbd148dcdbb5f394ecd122e7abc9e4",
     &kToolkitRates},
};

struct Case {
    const PinnedRun* run;
    int fps;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const auto& run : kRuns)
        for (int fps : *run.rates) cases.push_back({&run, fps});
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

// A loopback port that refuses every connection for as long as this lives: bound, so that
// nothing else takes it, but not listening.
class ClosedPort {
public:
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_P(PinnedRunTest, TheTraceHashIsThePinnedOne) {
    const Case& c = GetParam();
    const std::pair<const char*, const char*> scripts[] = {
        {"@script", kScript}, {"@carousel", kCarouselScript}, {"@panel", kPanelScript}};
    ClosedPort closed;
    ASSERT_GT(closed.port(), 0);
    const fs::path trace = dir / "trace.jsonl";

    std::vector<std::string> args = {
        "--headless", "--fps",       std::to_string(c.fps), "--prefs", (dir / "prefs").string(),
        "--trace",    trace.string()};
    for (const auto& a : c.run->args) {
        std::string arg = a == "@port" ? std::to_string(closed.port()) : a;
        for (const auto& [name, text] : scripts) {
            if (a != name) continue;
            const fs::path file = dir / (std::string(name + 1) + ".script");
            std::ofstream(file) << text;
            arg = file.string();
        }
        args.push_back(arg);
    }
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
