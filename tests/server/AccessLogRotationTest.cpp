// Log rotation: the access log moved away, SIGHUP, and the lines that follow go to a new file
// at the old path while the server keeps answering on the same connection.
#include "RankTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>

using namespace ranktest;

namespace {

std::string listRequest(const std::string& mark) {
    std::string r = postRequest(formBody(listForm("getUserRank", "tag", "x", 10)),
                                servicePath() + "?mark=" + mark);
    return r;
}

// Polls `path` for `text` for up to 5 s (lines are written out every quarter second).
bool appears(const std::string& path, const std::string& text) {
    for (int i = 0; i < 100; ++i) {
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(AccessLogRotationTest, SighupReopensTheLogAtItsPathAndTheServerGoesOn) {
    ScratchDir dir;
    std::string log = dir.file("access.log");
    std::string moved = dir.file("access.log.1");
    ServerProcess server(dir.path(), {"--access-log", log});
    HttpConnection conn(server.port());
    ASSERT_TRUE(conn.send(listRequest("before")));
    ASSERT_TRUE(conn.receive(5.0));
    ASSERT_TRUE(appears(log, "mark=before"));

    std::filesystem::rename(log, moved);
    ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
    // The signal is taken in its own time; the file is made again when it is.
    for (int i = 0; i < 100 && !std::filesystem::exists(log); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(log)) << "no new file after SIGHUP";
    ASSERT_TRUE(conn.send(listRequest("after"))) << "the server closed the connection";
    std::optional<HttpAnswer> a = conn.receive(5.0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
    EXPECT_TRUE(appears(log, "mark=after"));
    EXPECT_TRUE(server.running());
    EXPECT_NE(readFile(moved).find("mark=before"), std::string::npos);
    EXPECT_EQ(readFile(log).find("mark=before"), std::string::npos);
    EXPECT_EQ(server.terminate(), 0);
}

}  // namespace
