// The real game binary, headless, from the launcher into the rank screen of a returning
// player, against a rank service that answers the list with what no real one would send:
// answers nested a hundred thousand deep, lists far longer than asked for, a megabyte of
// name, NUL bytes. Each ends with its one line, the run reaches its end, standard output
// stays readable lines, and the program's memory stays bounded.
#include "LoopbackHttpServer.h"

#include "engine/storage/FilePreferenceStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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
using testsupport::LoopbackHttpServer;
using testsupport::ReceivedRequest;
using testsupport::Reply;

// The most the program may hold at once, in KiB: a normal run of the rank screen stays far
// below it (the sanitizers' shadow memory counts in their build), while the answers below
// took gigabytes before they were bounded.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMaxResidentKiB = 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr long kMaxResidentKiB = 1024 * 1024;
#else
constexpr long kMaxResidentKiB = 256 * 1024;
#endif
#else
constexpr long kMaxResidentKiB = 256 * 1024;
#endif

std::string nested(size_t levels, const std::string& inside) {
    return std::string(levels, '[') + inside + std::string(levels, ']');
}

std::string listAnswer(const std::string& dataList) {
    return R"({"nowUserRank":"1名","nowUserName":"","nowUserWords":"","dataList":)" + dataList +
           "}";
}

std::string entries(int n, bool empty) {
    std::string list = "[";
    for (int i = 1; i <= n; ++i) {
        if (i > 1) list += ",";
        list += empty ? std::string("{}")
                      : R"({"index":)" + std::to_string(i) + R"(,"userName":"p","value":1})";
    }
    return list + "]";
}

class HostileRankAnswerTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plimzo-hostile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    struct Run {
        int status = -1;  // exit status; -1 for a signal or a run that had to be ended
        long maxResidentKiB = 0;
        std::string out;
    };

    // A returning player opens the rank screen from the launcher; the list is fetched at once.
    Run runAgainst(int port) {
        const fs::path prefs = dir / "prefs";
        fs::remove(prefs);
        engine::FilePreferenceStore(prefs.string()).setBool("initName", true);
        const fs::path script = dir / "script.txt";
        std::ofstream(script) << "0.5 tap 568 580\n";
        const std::string out = (dir / "out.txt").string();
        std::vector<std::string> args = {
            PLIMZO_BINARY, "--headless",    "--until",     "2",
            "--start",     "launcher",      "--language",  "cn",
            "--script",    script.string(), "--prefs",     prefs.string(),
            "--rank-host", "127.0.0.1",     "--rank-port", std::to_string(port)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Run run;
        pid_t pid = 0;
        const int spawned =
            ::posix_spawn(&pid, PLIMZO_BINARY, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) return run;
        // A run that hangs is ended after a generous while: the test fails instead.
        int status = 0;
        rusage usage{};
        pid_t waited = 0;
        for (int i = 0; i < 1200 && waited == 0; ++i) {
            waited = ::wait4(pid, &status, WNOHANG, &usage);
            if (waited == 0) ::usleep(50000);
        }
        if (waited == 0) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            return run;
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.maxResidentKiB = usage.ru_maxrss;
        std::ifstream in(out, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        run.out = text.str();
        return run;
    }
};

TEST_F(HostileRankAnswerTest, EachEndsWithItsLineAndTheRunGoesOnInBoundedMemory) {
    const std::string tooDeep =
        "braskLog   GameNet bad answer to getRankJSON: the answer nests deeper than 32 levels";
    struct Case {
        std::string name;
        std::string body;
        std::string line;  // a whole line of standard output
        bool listShown;    // the rank arrived: the console names it
    } cases[] = {
        {"a nowUserRank 100,000 deep",
         R"({"nowUserRank":)" + nested(100000, "1") + R"(,"dataList":[]})", tooDeep, false},
        {"entries 100,000 deep", listAnswer("[" + nested(100000, R"({"index":1})") + "]"), tooDeep,
         false},
        {"20,000 entries", listAnswer(entries(20000, false)),
         "braskLog   GameNet getRankJSON answered 20000 entries for 50 asked: the last 19950 "
         "are ignored",
         true},
        {"1,000,000 entries", listAnswer(entries(1000000, true)),
         "braskLog   GameNet getRankJSON answered 1000000 entries for 50 asked: the last "
         "999950 are ignored",
         true},
        {"a name of a megabyte",
         listAnswer(R"([{"index":1,"userName":")" + std::string(1 << 20, 'W') + R"(","value":3}])"),
         "braskLog   RankLayer" + std::string(256, 'W') + "... (1048576 bytes)", true},
        {"a NUL byte in a name", listAnswer(R"([{"index":1,"userName":"a\u0000b","value":3}])"),
         "braskLog   RankLayera\\x00b", true},
        {"raw NUL bytes", std::string("{\"nowUserRank\":\"1\0\0名\",\"dataList\":[]}", 37),
         "braskLog   GameNet bad answer to getRankJSON: the answer is not JSON", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([&](const ReceivedRequest&) { return Reply{200, c.body}; });
        const Run run = runAgainst(server.port());
        ASSERT_EQ(run.status, 0) << "the run did not reach its end";
        EXPECT_LT(run.maxResidentKiB, kMaxResidentKiB);
        std::istringstream lines(run.out);
        bool found = false;
        bool rank = false;
        for (std::string line; std::getline(lines, line);) {
            found = found || line == c.line;
            rank = rank || line == "当前用户排名为1";
            EXPECT_LE(line.size(), 1200u) << line.substr(0, 80);
            for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << line;
        }
        EXPECT_TRUE(found) << c.line.substr(0, 120);
        EXPECT_EQ(rank, c.listShown);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

}  // namespace
