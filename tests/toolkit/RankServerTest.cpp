// The client against our own rank server (build/rank-server as a child process on a free
// loopback port): every operation as a user of the toolkit would make it.
#include "RankClientFixture.h"
#include "RankServerProcess.h"

#include <gtest/gtest.h>

using namespace orvendel;

namespace {

using testsupport::RankServerProcess;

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
