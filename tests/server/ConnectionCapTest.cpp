// The connection caps: one client address holding many slow connections does not lock out
// another address, and when the server is full the connection idle longest makes room for a new
// one. 127.0.0.2 is the second client address, on loopback like the first.
#include "RankTestSupport.h"

#include <gtest/gtest.h>

using namespace ranktest;

namespace {

// A request begun and never finished.
const std::string SLOW_HEAD = "POST " + servicePath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";

std::string listRequest() {
    return postRequest(formBody(listForm("getRankJSON", "tag", "x", 10)));
}

struct CapCase {
    const char* name;
    int perAddress;
    // Whether the second address is served while the first holds its slow connections.
    bool served;
};

void PrintTo(const CapCase& c, std::ostream* os) {
    *os << c.name;
}

class PerAddressCapTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(PerAddressCapTest, SlowConnectionsOfOneAddressAndAnother) {
    ScratchDir dir;
    const int global = 16;
    ServerProcess server(dir.path(), {"--workers", "2", "--max-connections", std::to_string(global),
                                      "--max-per-address", std::to_string(GetParam().perAddress)});
    std::vector<std::unique_ptr<HttpConnection>> slow;
    for (int i = 0; i < global; ++i) {
        slow.push_back(std::make_unique<HttpConnection>(server.port(), "127.0.0.1"));
        ASSERT_TRUE(slow.back()->send(SLOW_HEAD));
    }
    // Every connection is taken (and those past the address's share closed) and has its bytes
    // read before the other address comes; the probe, accepted after them, is refused too.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    HttpConnection probe(server.port(), "127.0.0.1");
    ASSERT_TRUE(probe.send(listRequest()));
    probe.receive(2.0);

    HttpConnection other(server.port(), "127.0.0.2");
    ASSERT_TRUE(other.send(listRequest()));
    std::optional<HttpAnswer> a = other.receive(5.0);
    EXPECT_EQ(a.has_value(), GetParam().served);
    if (a) {
        EXPECT_EQ(a->status, 200);
    }

    int closed = 0;
    for (auto& c : slow) closed += c->closedByPeer(0.05) ? 1 : 0;
    EXPECT_EQ(closed, global - std::min(global, GetParam().perAddress));
}

INSTANTIATE_TEST_SUITE_P(Caps, PerAddressCapTest,
                         ::testing::Values(CapCase{"per_address_cap", 8, true},
                                           CapCase{"only_the_global_cap", 16, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ConnectionCapTest, TheConnectionIdleLongestMakesRoomWhenFull) {
    ScratchDir dir;
    ServerProcess server(dir.path(),
                         {"--workers", "2", "--max-connections", "4", "--max-per-address", "4"});
    std::vector<std::unique_ptr<HttpConnection>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<HttpConnection>(server.port(), "127.0.0.1"));
        ASSERT_TRUE(idle.back()->send(listRequest()));
        std::optional<HttpAnswer> a = idle.back()->receive(5.0);
        ASSERT_TRUE(a);
        ASSERT_EQ(a->status, 200);
    }
    HttpConnection newcomer(server.port(), "127.0.0.2");
    ASSERT_TRUE(newcomer.send(listRequest()));
    std::optional<HttpAnswer> a = newcomer.receive(5.0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);

    EXPECT_TRUE(idle[0]->closedByPeer(5.0));
    for (std::size_t i = 1; i < idle.size(); ++i) {
        ASSERT_TRUE(idle[i]->send(listRequest()));
        std::optional<HttpAnswer> again = idle[i]->receive(5.0);
        ASSERT_TRUE(again) << "connection " << i << " was closed";
        EXPECT_EQ(again->status, 200);
    }
}

}  // namespace
