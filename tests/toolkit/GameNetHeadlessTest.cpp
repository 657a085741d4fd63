// A headless run that talks to a rank server gives the same trace at any frame rate: every
// answer is delivered at the instant its request was made, however long the server took.
#include "RankClientFixture.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Trace.h"
#include "engine/platform/HeadlessRunner.h"

#include <gtest/gtest.h>

using namespace orvendel;
using testsupport::LoopbackHttpServer;
using testsupport::ReceivedRequest;
using testsupport::Reply;

namespace {

class GameNetHeadlessTest : public testsupport::RankClientTest {
protected:
    // Requests from a periodic update at odd instants, and a chain: each answer of the user
    // rank asks for the seven-day list.
    std::string runAt(int fps) {
        engine::Director::get().reset();
        engine::HttpClient::get().reset();
        std::string out;
        engine::Trace::setSink([&](const std::string& l) { out += l + "\n"; });
        auto scene = std::make_shared<engine::Scene>();
        auto node = engine::Node::create();
        auto heardEvent = [](const std::any& target, const std::string& status,
                             const RankExtras& extras) {
            engine::Trace::event("heard", {{"target", std::any_cast<int>(target)},
                                           {"status", status},
                                           {"rankText", extras.rankText},
                                           {"rank", extras.rank}});
        };
        auto count = std::make_shared<int>(0);
        node->schedule(
            [=] {
                int n = ++*count;
                if (n % 3 == 0) {
                    braskSetScores(n, n, heardEvent);
                } else {
                    getUserRank(n,
                                [=](const std::any& t, const std::string& s, const RankExtras& e) {
                                    heardEvent(t, s, e);
                                    if (s == "success") getSevenDayRank(100 + n, heardEvent);
                                });
                }
            },
            0.3777);
        scene->addChild(node);
        engine::Director::get().runWithScene(scene);
        engine::HeadlessRunner::run({2.0, fps, {}, {}}, {});
        engine::Trace::setSink({});
        return out;
    }
};

TEST_F(GameNetHeadlessTest, SameTraceAtThirtyAndAHundredFortyFourFramesASecond) {
    int served = 0;
    LoopbackHttpServer server([&](const ReceivedRequest& r) {
        // Some answers take longer than a frame at either rate.
        int delay = (++served % 2) ? 45 : 0;
        if (r.body.find("action=scores") != std::string::npos)
            return Reply{200, R"({"nowUserRank":4})", Reply::Kind::Answer, delay};
        return Reply{200, R"({"nowUserRank":"7名","dataList":[]})", Reply::Kind::Answer, delay};
    });
    useServer(server.port());
    const std::string at30 = runAt(30);
    const std::string at144 = runAt(144);
    EXPECT_EQ(at30, at144);

    // Five updates in 2 s, each with its answer, and the chained list requests.
    std::vector<nlohmann::json> net, heardEvents;
    std::istringstream lines(at30);
    for (std::string line; std::getline(lines, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["ev"] == "net") net.push_back(e);
        if (e["ev"] == "heard") heardEvents.push_back(e);
    }
    ASSERT_EQ(net.size(), 2u * 9);  // 5 updates, 4 of them chained: 9 requests
    for (size_t i = 0; i < net.size(); i += 2) {
        EXPECT_EQ(net[i]["op"], "request");
        EXPECT_EQ(net[i + 1]["op"], "done");
        EXPECT_EQ(net[i + 1]["t"], net[i]["t"]) << "answered at the request's own instant";
    }
    EXPECT_EQ(heardEvents.size(), 4u * 2 + 1 + 4 * 2);  // starts and finals
}

}  // namespace
