// The client against our own rank server (build/rank-server as a child process on a free
// loopback port): every operation as a user of the toolkit would make it.
#include "RankClientFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace orvendel;

namespace {

// The server with its data in a fresh folder; stopped and removed at the end.
class RankServerProcess {
public:
    RankServerProcess() {
        char dir[] = "/tmp/plimzo-rank-XXXXXX";
        if (!::mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
        dataDir_ = dir;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> args = {PLIMZO_RANK_SERVER, "--port",       "0",
                                         "--host",           "127.0.0.1",    "--data",
                                         dataDir_,           "--access-log", "none"};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // Its first line: "rank-server listening on 127.0.0.1:PORT".
        std::string line;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        auto nl = line.find('\n');
        auto colon = line.rfind(':', nl);
        if (nl != std::string::npos && colon != std::string::npos)
            port_ = std::atoi(line.substr(colon + 1, nl - colon - 1).c_str());
    }
    ~RankServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status;
            ::waitpid(pid_, &status, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string dataDir_;
};

class RankServerTest : public testsupport::RankClientTest {};

TEST_F(RankServerTest, EveryOperationIsUnderstoodByOurServer) {
    RankServerProcess server;
    ASSERT_GT(server.port(), 0) << "rank-server did not start";
    useServer(server.port());

    braskSetName("小明", 1, recorder());
    braskSetWords("加油 & go", 2, recorder());
    settle();
    braskSetScores(42, 3, recorder());
    settle();
    // Another player, without an identifier from the host: the fallback, signed over it.
    game->imei = std::nullopt;
    braskSetAllData("Bob", "hi", 50);
    settle();
    game->imei = "358240051111110";
    getRank(4, recorder());
    getSevenDayRank(5, recorder());
    getUserRank(6, recorder());
    settle();

    auto finalOf = [&](int target) {
        for (const auto& h : heard) {
            if (std::any_cast<int>(h.target) == target && h.status != "start") return h;
        }
        ADD_FAILURE() << "no final status for " << target;
        return testsupport::Heard{};
    };
    for (int target : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(finalOf(target).status, "success") << target;
    EXPECT_EQ(finalOf(3).extras.rank, 1) << "the only score so far ranks first";
    const auto list = finalOf(4).extras.dataList;
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[0]["userName"], "Bob");
    EXPECT_EQ(list[0]["value"], 50);
    EXPECT_EQ(list[1]["userName"], "小明");
    EXPECT_EQ(list[1]["userWords"], "加油 & go");
    EXPECT_EQ(list[1]["value"], 42);
    EXPECT_EQ(finalOf(4).extras.rankText, "2");
    EXPECT_EQ(finalOf(5).extras.rankText, "2");
    EXPECT_TRUE(finalOf(6).extras.nowUserRank.is_string() ||
                finalOf(6).extras.nowUserRank.is_number());
    // The all-data post is only logged: the server's answer is the log line.
    EXPECT_FALSE(std::any_of(console.lines.begin(), console.lines.end(), [](const auto& l) {
        return l.find("braskLog   code") != std::string::npos;
    }));
}

}  // namespace
