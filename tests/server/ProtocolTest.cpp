// Every action end to end over real HTTP on a loopback port with a fresh store; the server
// binary's start line, --help, and its graceful stop.
#include "Backends.h"
#include "RankTestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

using nlohmann::json;
using namespace ranktest;

namespace {

// Each case runs on every store and index.
class ProtocolTest : public ::testing::TestWithParam<std::string> {
protected:
    // The skip returns before the server is made, and GoogleTest then leaves the test body out, so
    // no case runs with a null server.
    void SetUp() override {
        if (!Backend::available(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
        server = std::make_unique<InProcessServer>(dir.path(), rankserver::ServiceLimits{},
                                                   rankserver::HttpSettings{}, GetParam());
    }
    // Posts one form on a connection of its own and parses the answer. The checks do not stop the
    // test, so a body that is not JSON makes parse throw, which fails the case as well.
    json call(const Fields& fields, int expectStatus = 200) {
        HttpAnswer a = post(server->port(), formBody(fields));
        EXPECT_EQ(a.status, expectStatus) << a.body;
        EXPECT_EQ(a.headers["content-type"], "application/json; charset=utf-8");
        return json::parse(a.body);
    }
    // Declared before the server, so it is destroyed after it: the server has stopped by the time
    // its folder is removed.
    ScratchDir dir;
    std::unique_ptr<InProcessServer> server;
};

TEST_P(ProtocolTest, AFreshStoreHasEmptyListsAndNoPlaces) {
    for (const char* action : {"getRankJSON", "getSevenDaysRankJSON"}) {
        // The list actions give the place as text with 名 after it, where "0名" means no place. The
        // scores action gives a bare number counted from 0, so the two are compared differently
        // throughout.
        json j = call(listForm(action, "tagA", "111", 50));
        EXPECT_EQ(j["dataList"], json::array()) << action;
        EXPECT_EQ(j["nowUserRank"], "0名") << action;
    }
    EXPECT_EQ(call(listForm("getUserRank", "tagA", "111", 10))["nowUserRank"], "0名");
}

TEST_P(ProtocolTest, EveryActionAnswersItsFields) {
    // Scores answer the 0-based overall place right after the write.
    EXPECT_EQ(call(scoresForm("tagA", "111", 30))["nowUserRank"], 0);
    // 50 goes above 111's 30, so the place is 0; the 40 that follows lands between them at 1.
    EXPECT_EQ(call(scoresForm("tagA", "222", 50))["nowUserRank"], 0);
    EXPECT_EQ(call(scoresForm("tagA", "333", 40))["nowUserRank"], 1);
    // A lower score does not replace the best: the place stays.
    EXPECT_EQ(call(scoresForm("tagA", "222", 10))["nowUserRank"], 0);
    // Another tag is another board.
    EXPECT_EQ(call(scoresForm("tagB", "111", 1))["nowUserRank"], 0);

    json named = call(nameForm("tagA", "111", "Ann"));
    EXPECT_TRUE(named.is_object());
    EXPECT_TRUE(call(wordsForm("tagA", "111", "hello there")).is_object());
    // One request sets the name, the words and a score. 45 beats 333's earlier 40 but not 222's
    // 50, so the list below must show 50, 45, 30.
    EXPECT_TRUE(call(allDataForm("tagA", "333", "中文名字", "w3", 45)).is_object());

    json overall = call(listForm("getRankJSON", "tagA", "111", 50));
    ASSERT_EQ(overall["dataList"].size(), 3u);
    const json& l = overall["dataList"];
    EXPECT_EQ(l[0]["index"], 1);
    EXPECT_FALSE(l[0].contains("userName"));  // 222 never set a name
    EXPECT_EQ(l[0]["value"], 50);
    EXPECT_EQ(l[1]["index"], 2);
    EXPECT_EQ(l[1]["userName"], "中文名字");
    EXPECT_EQ(l[1]["userWords"], "w3");
    EXPECT_EQ(l[1]["value"], 45);
    EXPECT_EQ(l[2]["index"], 3);
    EXPECT_EQ(l[2]["userName"], "Ann");
    EXPECT_EQ(l[2]["userWords"], "hello there");
    EXPECT_EQ(l[2]["value"], 30);
    // List places count from 1: 30 stands behind 50 and 45, hence 3, although a scores answer
    // would call the same place 2.
    EXPECT_EQ(overall["nowUserRank"], "3名");
    EXPECT_EQ(overall["nowUserName"], "Ann");
    EXPECT_EQ(overall["nowUserWords"], "hello there");

    // The scores were only just posted, so the seven-day board holds the same three players and
    // 333 is second here too.
    json seven = call(listForm("getSevenDaysRankJSON", "tagA", "333", 10));
    ASSERT_EQ(seven["dataList"].size(), 3u);
    EXPECT_EQ(seven["nowUserRank"], "2名");
    EXPECT_EQ(seven["dataList"][1]["userName"], "中文名字");

    EXPECT_EQ(call(listForm("getUserRank", "tagA", "222", 10))["nowUserRank"], "1名");
    EXPECT_EQ(call(listForm("getUserRank", "tagB", "111", 10))["nowUserRank"], "1名");
    // A player with a name but no score has no place.
    call(nameForm("tagA", "444", "Zed"));
    EXPECT_EQ(call(listForm("getUserRank", "tagA", "444", 10))["nowUserRank"], "0名");
    // The asking player's name comes back even without a place, but the player is not added to the
    // list, which still has three entries.
    json withNoPlace = call(listForm("getRankJSON", "tagA", "444", 50));
    EXPECT_EQ(withNoPlace["nowUserRank"], "0名");
    EXPECT_EQ(withNoPlace["nowUserName"], "Zed");
    EXPECT_EQ(withNoPlace["dataList"].size(), 3u);
}

TEST_P(ProtocolTest, ListLengthFollowsUserNumbersUpToTheCap) {
    // Player p0 has 0 points and p119 has 119, so p119 leads and p0 is last of 120.
    for (int i = 0; i < 120; ++i) call(scoresForm("t", "p" + std::to_string(i), i));
    EXPECT_EQ(call(listForm("getRankJSON", "t", "p0", 10))["dataList"].size(), 10u);
    EXPECT_EQ(call(listForm("getRankJSON", "t", "p0", 0))["dataList"].size(), 0u);
    json capped = call(listForm("getRankJSON", "t", "p0", 100000));
    ASSERT_EQ(capped["dataList"].size(), 100u);
    EXPECT_EQ(capped["dataList"][0]["value"], 119);
    EXPECT_EQ(capped["dataList"][99]["index"], 100);
    // The player's own place is counted over the whole board, not over the returned list: p0 is
    // 120th although the list ends at 100.
    EXPECT_EQ(capped["nowUserRank"], "120名");
}

TEST_P(ProtocolTest, EqualScoresRankTheEarlierFirst) {
    call(scoresForm("t", "late", 7));
    call(scoresForm("t", "early", 3));
    server->clock.advance(1000);
    // A tie goes to whoever reached the value first, not to whoever posted first: early's 7 comes
    // 1000 ms after late's 7, so early is second.
    call(scoresForm("t", "early", 7));  // a new best, but later than late's 7
    json l = call(listForm("getRankJSON", "t", "early", 10));
    EXPECT_EQ(l["nowUserRank"], "2名");
    // Within one millisecond the first posted still ranks first.
    call(scoresForm("t", "same1", 9));
    // The clock has not moved between these two posts, so their times are equal and only the order
    // of posting can separate them. Both 9s beat the 7s, which gives places 1 and 2.
    call(scoresForm("t", "same2", 9));
    EXPECT_EQ(call(listForm("getUserRank", "t", "same1", 10))["nowUserRank"], "1名");
    EXPECT_EQ(call(listForm("getUserRank", "t", "same2", 10))["nowUserRank"], "2名");
}

TEST_P(ProtocolTest, OneConnectionCarriesManyRequests) {
    HttpConnection c(server->port());
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(c.send(postRequest(formBody(scoresForm("t", "k" + std::to_string(i), i)))));
        std::optional<HttpAnswer> a = c.receive();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200);
        // Each score is one higher than the last, so the newest player leads every time and the
        // place is 0 in all twenty answers.
        EXPECT_EQ(json::parse(a->body)["nowUserRank"], 0);
    }
    // Pipelined: three requests in one write, three answers in order.
    std::string three;
    // The board has 20 players, so asking for 5, 50 and 500 entries must give 5, 20 and 20. The
    // shorter list shows that the first answer belongs to the first request.
    for (int n : {5, 50, 500})
        three += postRequest(formBody(listForm("getRankJSON", "t", "k1", n)));
    ASSERT_TRUE(c.send(three));
    for (std::size_t n : {5u, 20u, 20u}) {
        std::optional<HttpAnswer> a = c.receive();
        ASSERT_TRUE(a);
        EXPECT_EQ(json::parse(a->body)["dataList"].size(), n);
    }
}

// The parameter becomes the end of the test's name, so backend names must be unique and made of
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Backends, ProtocolTest, ::testing::ValuesIn(backendNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(ServerProcessTest, HelpNamesTheOptions) {
    FILE* p = ::popen((std::string(PLIMZO_RANK_SERVER) + " --help").c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The output was read to its end first, so the program is not held up on a full pipe. A status
    // of 0 means it exited by itself with code 0.
    EXPECT_EQ(::pclose(p), 0);
    for (const char* opt : {"--port", "--data", "--workers", "--host", "--access-log"}) {
        EXPECT_NE(out.find(opt), std::string::npos) << opt;
    }
}

TEST(ServerProcessTest, BadOptionsAreRefused) {
    // In turn: a port above 65535, an option without its value, a count below one, and an unknown
    // option.
    for (const char* args : {" --port 70000", " --port", " --workers 0", " --frobnicate 1"}) {
        // popen hands over standard output only, so standard error is joined to it to catch a
        // message on either.
        std::string cmd = std::string(PLIMZO_RANK_SERVER) + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        char buf[512];
        std::string out;
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        EXPECT_EQ(WEXITSTATUS(::pclose(p)), 2) << args;
        EXPECT_NE(out.find("rank-server: "), std::string::npos) << out;
    }
}

TEST(ServerProcessTest, SigtermStopsGracefullyAndKeepsTheData) {
    ScratchDir dir;
    std::string data = dir.file("nested/data");
    {
        ServerProcess server(data, {"--access-log", dir.file("access.log")});
        EXPECT_EQ(post(server.port(), formBody(scoresForm("t", "a", 12))).status, 200);
        // An idle keep-alive connection does not hold the stop up.
        HttpConnection idle(server.port());
        ASSERT_TRUE(idle.send(postRequest(formBody(listForm("getUserRank", "t", "a", 1)))));
        ASSERT_TRUE(idle.receive());
        // terminate() has to come before output(), which reads until the server's end of the pipe
        // is closed and would otherwise wait for as long as the server runs.
        EXPECT_EQ(server.terminate(), 0);
        EXPECT_NE(server.output().find("rank-server stopped"), std::string::npos);
        EXPECT_TRUE(idle.closedByPeer());
    }
    std::string log = readFile(dir.file("access.log"));
    EXPECT_NE(log.find("action=scores status=200"), std::string::npos) << log;
    EXPECT_NE(log.find("action=getUserRank status=200"), std::string::npos) << log;
    // A second process on the same folder shares no memory with the first, so the 12 it lists must
    // have come from disk.
    ServerProcess again(data);
    HttpAnswer a = post(again.port(), formBody(listForm("getRankJSON", "t", "a", 10)));
    EXPECT_EQ(json::parse(a.body)["dataList"][0]["value"], 12);
    EXPECT_EQ(again.terminate(), 0);
}

TEST(ServerProcessTest, ARequestUnderWayWhenSigtermComesIsStillAnswered) {
    ScratchDir dir;
    ServerProcess server(dir.path());
    std::string request = postRequest(formBody(scoresForm("t", "late", 77)));
    {
        HttpConnection c(server.port());
        ASSERT_TRUE(c.send(request.substr(0, request.size() / 2)));
        // Let the server read the first half before it is told to stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The signal is sent directly because terminate() would wait for the exit, and the second
        // half of the request still has to be sent.
        ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(c.send(request.substr(request.size() / 2)));
        std::optional<HttpAnswer> a = c.receive();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 200);
        // This header tells the client that the connection ends with this answer, since the server
        // is stopping.
        EXPECT_EQ(a->headers["connection"], "close");
        EXPECT_TRUE(c.closedByPeer());
    }
    // The process may have exited already; its exit code stays available until it is waited for
    // here. Waiting also ensures that the server is gone before the test opens its database.
    EXPECT_EQ(server.terminate(), 0);
    rankserver::SqliteStore store(dir.file("rank.sqlite3"));
    // Read from the database file itself, which shows that the 200 stood for a saved score and not
    // just for an answer.
    EXPECT_EQ(store.player("t", "late", 0)->best->value, 77);
}

}  // namespace
