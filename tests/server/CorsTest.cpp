// Pages of other origins calling the service from a browser, over real HTTP on loopback: an
// allowed origin is named in the answer (and its preflight answered), any other origin is
// refused before the store sees the request, and a request without an Origin (every native
// client) is answered as always.
#include "RankTestSupport.h"
#include "server/CorsPolicy.h"
#include "server/ServerOptions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace ranktest;

namespace {

// Sends raw requests with a chosen Origin header to an in-process server and checks the status,
// the CORS headers and whether a score was stored. A fixture test must call start() first, because
// that creates the server from the list of allowed origins. request() then builds the bytes,
// exchange() sends them on a connection of their own, and listed() reads back the length of the
// rank list. The last test needs no server and gives origins straight to the option parser.
constexpr const char* kPage = "http://127.0.0.1:8800";

// An empty origin leaves the header out altogether, which is how the cases without an Origin are
// made. The Content-Length is sent even for an empty body, as 0.
std::string request(const std::string& method, const std::string& origin, const std::string& body) {
    std::string r = method + " " + servicePath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!origin.empty()) r += "Origin: " + origin + "\r\n";
    if (method == "OPTIONS") {
        r += "Access-Control-Request-Method: POST\r\n";
        r += "Access-Control-Request-Headers: content-type\r\n";
    } else {
        r += "Content-Type: application/x-www-form-urlencoded\r\n";
    }
    r += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return r;
}

// A missing answer throws, because the ASSERT macros cannot be used in a function that returns a
// value; the test framework reports the exception as a failure.
HttpAnswer exchange(int port, const std::string& bytes) {
    HttpConnection c(port);
    EXPECT_TRUE(c.send(bytes));
    std::optional<HttpAnswer> a = c.receive();
    if (!a) throw std::runtime_error("no answer");
    return *a;
}

class CorsTest : public ::testing::Test {
protected:
    void start(std::vector<std::string> origins) {
        rankserver::HttpSettings http;
        http.allowedOrigins = std::move(origins);
        server = std::make_unique<InProcessServer>(dir.path(), rankserver::ServiceLimits{}, http);
    }
    // The overall list's length, asked without an Origin.
    size_t listed() {
        // The limit of 50 is far above the few scores stored here, so the length is the true count
        // of stored players.
        HttpAnswer a = post(server->port(), formBody(listForm("getRankJSON", "tag", "x", 50)));
        return json::parse(a.body)["dataList"].size();
    }
    // Declared before the server so that it is destroyed after it: the directory has to outlive
    // the server working in it.
    ScratchDir dir;
    std::unique_ptr<InProcessServer> server;
};

TEST_F(CorsTest, EachOriginGetsItsAnswerAndOnlyAllowedOnesReachTheStore) {
    start({kPage, "https://games.example.org"});
    struct Case {
        const char* name;
        std::string method;
        std::string origin;
        int status;
        bool named;   // Access-Control-Allow-Origin names the origin
        bool stored;  // the score reached the store
    } cases[] = {
        {"no origin", "POST", "", 200, false, true},
        {"allowed origin", "POST", kPage, 200, true, true},
        {"second allowed origin", "POST", "https://games.example.org", 200, true, true},
        {"other origin", "POST", "http://evil.example", 403, false, false},
        {"same host, other port", "POST", "http://127.0.0.1:8801", 403, false, false},
        {"an allowed origin's prefix", "POST", "http://127.0.0.1:880", 403, false, false},
        {"the null origin", "POST", "null", 403, false, false},
        {"preflight, allowed", "OPTIONS", kPage, 204, true, false},
        {"preflight, other origin", "OPTIONS", "http://evil.example", 403, false, false},
        {"options without origin", "OPTIONS", "", 405, false, false},
    };
    // Runs along with the cases: it reaches 3 after the first three and must stay there through
    // the seven that store nothing.
    size_t expected = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so that a stored score adds a list entry instead of changing
        // an existing one.
        const std::string imei = "imei" + std::to_string(n++);
        const std::string body =
            c.method == "POST" ? formBody(allDataForm("tag", imei, "Ann", "hi", 5)) : "";
        HttpAnswer a = exchange(server->port(), request(c.method, c.origin, body));
        EXPECT_EQ(a.status, c.status) << a.body;
        if (c.named) {
            EXPECT_EQ(a.headers["access-control-allow-origin"], c.origin);
            // The answer differs by origin, so a cache must not reuse one origin's answer for
            // another.
            EXPECT_EQ(a.headers["vary"], "Origin");
        } else {
            EXPECT_EQ(a.headers.count("access-control-allow-origin"), 0u);
        }
        if (c.status == 204) {
            EXPECT_EQ(a.headers["access-control-allow-methods"], "POST");
            EXPECT_EQ(a.headers["access-control-allow-headers"], "Content-Type");
            EXPECT_EQ(a.body, "");
        }
        if (c.stored) ++expected;
        // Checked after each case, so a score stored by mistake is reported under the case that
        // sent it.
        EXPECT_EQ(listed(), expected);
    }
}

TEST_F(CorsTest, NoOriginIsAllowedUnlessConfigured) {
    start({});
    HttpAnswer a =
        exchange(server->port(), request("POST", kPage, formBody(scoresForm("tag", "imei", 5))));
    EXPECT_EQ(a.status, 403);
    EXPECT_EQ(a.headers.count("access-control-allow-origin"), 0u);
    EXPECT_EQ(exchange(server->port(), request("OPTIONS", kPage, "")).status, 403);
    EXPECT_EQ(listed(), 0u);
}

TEST(CorsOptionTest, AllowOriginTakesOnlyOrigins) {
    for (const char* good :
         {"http://127.0.0.1:8800", "https://games.example.org", "http://[::1]:80"}) {
        std::string error;
        // The option is given twice to check that its values add up in the order given and do not
        // replace each other.
        auto o = rankserver::ServerOptions::parse({"--allow-origin", good, "--allow-origin", kPage},
                                                  error);
        ASSERT_TRUE(o) << good << ": " << error;
        EXPECT_EQ(o->http.allowedOrigins, (std::vector<std::string>{good, kPage}));
    }
    // Each value breaks the form in its own way: no scheme, no host, a trailing slash, a port that
    // is no number, another scheme, a wildcard, a port above 65535, a space in the host.
    for (const char* bad : {"127.0.0.1:8800", "http://", "http://host/", "http://host:port",
                            "ftp://host", "*", "http://host:123456", "http://a b"}) {
        std::string error;
        EXPECT_FALSE(rankserver::ServerOptions::parse({"--allow-origin", bad}, error)) << bad;
        EXPECT_NE(error.find("--allow-origin"), std::string::npos) << bad;
    }
}

}  // namespace
