/*
 * Runs the HTTP client against a server on the loopback address, whose handler picks each reply,
 * often by path. Posting only starts a request; its completion arrives later, from polling or, in
 * the headless delivery mode, from an event on the Director's clock. Tests that need a single
 * answer go through a helper that posts, polls and checks for exactly one completion, while the
 * others post directly to control timing, overlap or reset.
 */
#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/net/FormEncoding.h"
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>

using namespace engine;
using testsupport::ClosedPort;
using testsupport::LoopbackHttpServer;
using testsupport::Reply;

namespace {

class HttpClientTest : public testsupport::EngineTest {
protected:
    static std::string urlOf(int port, const std::string& path = "/rank") {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Polls as the window's frame loop does until `done` holds (at most 10 s of wall time).
    template <class Pred>
    bool pumpUntil(Pred done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) HttpClient::get().poll(20);
        // The condition is asked once more, so one that came true in the last poll before the
        // deadline still counts as success.
        return done();
    }
    // Posts one request and waits for its one completion.
    HttpResult exchange(HttpRequest request) {
        std::optional<HttpResult> result;
        int calls = 0;
        HttpClient::get().post(std::move(request), [&](const HttpResult& r) {
            result = r;
            ++calls;
        });
        EXPECT_TRUE(pumpUntil([&] { return result.has_value(); }));
        // One more poll after the answer gives a wrongly repeated completion the chance to show up
        // in the count.
        HttpClient::get().poll(50);
        EXPECT_EQ(calls, 1);
        // If no answer came, a default result is returned, so the caller's checks run without
        // reading an empty optional.
        return result.value_or(HttpResult{});
    }
};

TEST(FormEncodingTest, EveryByteOutsideTheUnreservedSetIsEscaped) {
    struct Case {
        std::string text, encoded;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},   {"a b", "a%20b"}, {"a&b=c+d%e", "a%26b%3Dc%2Bd%25e"},
        {"小明", "%E5%B0%8F%E6%98%8E"}, {"", ""},         {std::string("\0\xff", 2), "%00%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncode(c.text), c.encoded) << c.text;
    // Pairs keep their given order, names are escaped like values, and an empty value still leaves
    // its equals sign.
    EXPECT_EQ(formEncode({{"name", "小 明"}, {"a&b", ""}, {"x", "1"}}),
              "name=%E5%B0%8F%20%E6%98%8E&a%26b=&x=1");
}

TEST_F(HttpClientTest, PostsTheFormInOrderAndHandsBackStatusAndBody) {
    LoopbackHttpServer server([](const testsupport::ReceivedRequest& r) {
        if (r.target == "/missing") return Reply{404, "no such page"};
        if (r.target == "/broken") return Reply{500, ""};
        return Reply{200, "{\"echo\":\"" + r.body + "\"}"};
    });
    // The fields are deliberately not in alphabetical order, so a client that sorted them would
    // fail the body comparison.
    HttpResult ok = exchange({urlOf(server.port()), {{"b", "2"}, {"name", "小明"}, {"a", "1"}}});
    EXPECT_TRUE(ok.completed);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "{\"echo\":\"b=2&name=%E5%B0%8F%E6%98%8E&a=1\"}");
    auto got = server.requests().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/rank");
    EXPECT_EQ(got.headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(testsupport::decodeForm(got.body), (std::vector<std::pair<std::string, std::string>>{
                                                     {"b", "2"}, {"name", "小明"}, {"a", "1"}}));

    // Any status is an answer, not a failure.
    for (auto [path, status, body] :
         {std::tuple{"/missing", 404, "no such page"}, std::tuple{"/broken", 500, ""}}) {
        HttpResult r = exchange({urlOf(server.port(), path), {}});
        EXPECT_TRUE(r.completed) << path;
        EXPECT_EQ(r.status, status) << path;
        EXPECT_EQ(r.body, body) << path;
    }
}

TEST_F(HttpClientTest, TransportFailuresGiveAnErrorCode) {
    LoopbackHttpServer server([](const testsupport::ReceivedRequest& r) {
        if (r.target == "/endless") return Reply{200, "", Reply::Kind::EndlessBody};
        if (r.target == "/drop") return Reply{200, "", Reply::Kind::DropMidAnswer};
        if (r.target == "/silent") return Reply{200, "", Reply::Kind::Silent};
        if (r.target == "/late") return Reply{200, "{}", Reply::Kind::Answer, 1500};
        // The body is one byte over the client's limit, the smallest size that must be refused.
        if (r.target == "/huge") return Reply{200, std::string(HttpClient::kMaxBodyBytes + 1, 'x')};
        return Reply{200, "{}"};
    });
    ClosedPort closed;
    // The time limit is short only where it is what ends the request; elsewhere it is long, so
    // that a loaded machine cannot turn the failure under test into a timeout.
    constexpr double kEnds = 0.4, kAmple = 20;
    // The codes are libcurl's: 7 is a failed connection, 28 a timeout, 18 a body cut short, 56 a
    // receive error, 23 a refused write and 1 an unsupported protocol. The ample limit of 20
    // seconds is longer than the 10 seconds the helper polls, so a request that hangs there fails
    // as a missing completion and not as a timeout code.
    struct Case {
        std::string url;
        std::vector<int> codes;  // libcurl may name a lost connection either way
        double limit;
    } cases[] = {
        {urlOf(closed.port()), {7}, kAmple},
        {urlOf(server.port(), "/endless"), {28}, kEnds},
        {urlOf(server.port(), "/drop"), {18, 56}, kAmple},
        {urlOf(server.port(), "/silent"), {28}, kEnds},
        {urlOf(server.port(), "/late"), {28}, kEnds},
        {urlOf(server.port(), "/huge"), {23}, kAmple},
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/", {1}, kAmple},
    };
    for (const auto& c : cases) {
        HttpResult r = exchange({c.url, {{"a", "1"}}, c.limit});
        EXPECT_FALSE(r.completed) << c.url;
        EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), r.errorCode), c.codes.end())
            << c.url << " gave " << r.errorCode << " " << r.errorText;
        EXPECT_FALSE(r.errorText.empty()) << c.url;
    }
}

TEST_F(HttpClientTest, TenRequestsInFlightAtOnceEachReachItsOwnCompletion) {
    // The server answers nothing until all ten have arrived: a client that sent them one
    // at a time would never see a first answer before the time limit.
    std::mutex m;
    // The lock, the condition and the counter are declared before the server, so they are
    // destroyed after it and outlive the handlers that use them.
    std::condition_variable cv;
    int arrived = 0;
    LoopbackHttpServer server([&](const testsupport::ReceivedRequest& r) {
        std::unique_lock<std::mutex> lock(m);
        ++arrived;
        cv.notify_all();
        // The wait gives up after 5 seconds even if fewer than ten requests came, so a handler
        // cannot block for good.
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= 10; });
        return Reply{200, r.body};
    });
    // The vector has its full size before the first post, so each callback can write to its own
    // slot and no reference into it moves. The index is captured by value since the loop variable
    // changes.
    std::vector<std::optional<HttpResult>> results(10);
    for (int i = 0; i < 10; ++i) {
        HttpClient::get().post({urlOf(server.port()), {{"n", std::to_string(i)}}, 8},
                               [&results, i](const HttpResult& r) {
                                   EXPECT_FALSE(results[i].has_value()) << "twice for " << i;
                                   results[i] = r;
                               });
    }
    // Nothing has been polled yet, so no completion can have lowered the count.
    EXPECT_EQ(HttpClient::get().inFlight(), 10u);
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(results.begin(), results.end(), [](auto& r) { return r.has_value(); });
    }));
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(results[i]->completed) << i;
        // Each request carries its own number and the server echoes it, so an answer handed to the
        // wrong callback would show here.
        EXPECT_EQ(results[i]->body, "n=" + std::to_string(i));
    }
    EXPECT_EQ(HttpClient::get().inFlight(), 0u);
}

TEST_F(HttpClientTest, ConsecutiveRequestsReuseTheConnection) {
    LoopbackHttpServer server([](const testsupport::ReceivedRequest&) { return Reply{200, "{}"}; });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(exchange({urlOf(server.port()), {{"i", "x"}}}).status, 200);
    EXPECT_EQ(server.requests().size(), 3u);
    // Each exchange finishes before the next begins, which leaves the connection idle and free to
    // reuse: three requests, one connection.
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpClientTest, HeadlessDeliveryCompletesAtTheStartInstantAfterTheStartingCallback) {
    LoopbackHttpServer server([](const testsupport::ReceivedRequest&) {
        return Reply{200, "late", Reply::Kind::Answer, 200};
    });
    // In this mode the engine's time stands still while the real answer is awaited, so the
    // server's delay does not appear on the clock.
    HttpClient::get().setDelivery(HttpClient::Delivery::AtStartInstant);
    std::vector<std::string> order;
    Micros completedAt = -1;
    auto starter = std::make_shared<FunctionTimer>([&](Micros) {
        HttpClient::get().post({urlOf(server.port()), {}}, [&](const HttpResult& r) {
            order.push_back("completion " + r.body);
            completedAt = Director::get().now();
        });
        order.push_back("starter returns");
    });
    Director::get().clock().schedule(starter, 1234567);
    advanceTo(5.0);  // no poll at all: the clock event itself waits for the answer
    // The completion shares the starter's instant but comes after it has returned, so code
    // following a post can rely on not being interrupted by its callback.
    EXPECT_EQ(order, (std::vector<std::string>{"starter returns", "completion late"}));
    EXPECT_EQ(completedAt, 1234567);
}

TEST_F(HttpClientTest, ACompletionThatThrowsIsReportedAndTheClientGoesOn) {
    LoopbackHttpServer server([](const testsupport::ReceivedRequest&) { return Reply{200, "{}"}; });
    std::string reported;
    Director::get().setErrorReport([&](const std::string& m, const std::string&) { reported = m; });
    bool thrown = false;
    HttpClient::get().post({urlOf(server.port()), {}}, [&](const HttpResult&) {
        // The flag is set before the throw; otherwise the polling loop would have no sign that the
        // completion ran.
        thrown = true;
        throw std::runtime_error("completion failed");
    });
    ASSERT_TRUE(pumpUntil([&] { return thrown; }));
    EXPECT_EQ(reported, "completion failed");
    // A second full exchange shows that the exception left the client able to serve new requests.
    EXPECT_EQ(exchange({urlOf(server.port()), {}}).status, 200);
}

TEST_F(HttpClientTest, ResetDropsRequestsWithoutCompletingThem) {
    LoopbackHttpServer server([](const testsupport::ReceivedRequest&) {
        return Reply{200, "{}", Reply::Kind::Answer, 100};
    });
    bool called = false;
    HttpClient::get().post({urlOf(server.port()), {}}, [&](const HttpResult&) { called = true; });
    // The reset follows the post at once, while the server is still holding back its answer, so
    // the request is dropped in flight.
    HttpClient::get().reset();
    EXPECT_EQ(HttpClient::get().inFlight(), 0u);
    // Polling goes on after the reset so that a completion which survived it would be delivered
    // and set the flag.
    for (int i = 0; i < 10; ++i) HttpClient::get().poll(20);
    EXPECT_FALSE(called);
}

}  // namespace
