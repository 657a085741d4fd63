// Heads that a proxy in front of the server could frame differently from the server: transfer
// codings, Host fields and folded lines. Each case sends a head, its body and then a second
// request that stores a player; a refused head closes the connection, so that the second
// request never runs, while every legal form is answered and keeps the connection.
#include "RankTestSupport.h"

#include "server/RequestHeadCheck.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace ranktest;

namespace {

struct HeadCase {
    std::string name;
    // Header lines after the request line, each ending in CRLF (no blank line).
    std::string fields;
    // How the body is sent: "length" (Content-Length), "chunked", or "raw" (as is, no length).
    std::string framing;
    int status;
    bool closes;
    std::string requestLine = "POST " + servicePath() + " HTTP/1.1";
};

std::string chunked(const std::string& body) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

std::vector<HeadCase> headCases() {
    const std::string host = "Host: 127.0.0.1\r\n";
    return {
        // Legal today and still.
        {"chunked", host + "Transfer-Encoding: chunked\r\n", "chunked", 200, false},
        {"Chunked in capitals", host + "Transfer-Encoding: Chunked\r\n", "chunked", 200, false},
        {"two equal lengths", host + "Content-Length: 0\r\n", "length2", 200, false},
        {"host with port", "Host: example.com:9080\r\n", "length", 200, false},
        {"IPv6 host", "Host: [::1]:9080\r\n", "length", 200, false},
        {"HTTP/1.0 without Host", "Connection: keep-alive\r\n", "length", 200, false,
         "POST " + servicePath() + " HTTP/1.0"},
        // Framing the server would not share with a proxy.
        {"xchunked", host + "Transfer-Encoding: xchunked\r\n", "raw", 400, true},
        {"chunked twice", host + "Transfer-Encoding: chunked, chunked\r\n", "chunked", 400, true},
        {"chunked, then another field of chunked",
         host + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "chunked", 400,
         true},
        {"chunked not last", host + "Transfer-Encoding: chunked, gzip\r\n", "raw", 400, true},
        {"identity", host + "Transfer-Encoding: identity\r\n", "raw", 400, true},
        {"unknown coding before chunked", host + "Transfer-Encoding: gzip, chunked\r\n", "chunked",
         501, true},
        {"unknown coding in its own field",
         host + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", "chunked", 501, true},
        // Host.
        {"no Host", "", "length", 400, true},
        {"two Hosts", host + "Host: example.com\r\n", "length", 400, true},
        {"Host with a space", "Host: exa mple.com\r\n", "length", 400, true},
        {"Host with a path", "Host: example.com/x\r\n", "length", 400, true},
        {"Host with user info", "Host: user@example.com\r\n", "length", 400, true},
        {"Host with a bad port", "Host: example.com:80a\r\n", "length", 400, true},
        {"Host with an open bracket", "Host: [::1\r\n", "length", 400, true},
        // Folded lines.
        {"folded field", host + "X-Note: one\r\n two\r\n", "length", 400, true},
        {"folded Host with a tab", "Host: 127.0.0.1\r\n\t.evil\r\n", "length", 400, true},
    };
}

TEST(StrictHttpTest, EachHeadGetsItsStatusAndOnlyLegalOnesKeepTheConnection) {
    ScratchDir dir;
    InProcessServer server(dir.path());
    int i = 0;
    for (const HeadCase& c : headCases()) {
        SCOPED_TRACE(c.name);
        std::string imei = "case" + std::to_string(i);
        std::string smuggled = "smuggled" + std::to_string(i);
        ++i;
        std::string body = formBody(nameForm("tag", imei, "Ann"));
        // Stores a player when it runs as a request of its own.
        std::string second = postRequest(formBody(nameForm("tag", smuggled, "Sam")));
        std::string head = c.requestLine + "\r\n" + c.fields +
                           "Content-Type: application/x-www-form-urlencoded\r\n";
        std::string bytes;
        if (c.framing == "length") {
            bytes = head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        } else if (c.framing == "length2") {
            std::string n = std::to_string(body.size());
            bytes = c.requestLine + "\r\nHost: 127.0.0.1\r\nContent-Length: " + n +
                    "\r\nContent-Length: " + n + "\r\n\r\n" + body;
        } else if (c.framing == "chunked") {
            bytes = head + "\r\n" + chunked(body);
        } else {
            // The body is the second request itself, as a smuggler sends it.
            bytes = head + "\r\n";
        }
        bytes += second;

        HttpConnection conn(server.port());
        ASSERT_TRUE(conn.send(bytes));
        std::optional<HttpAnswer> a = conn.receive(5.0);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, c.status) << a->body;
        if (c.closes) {
            EXPECT_EQ(a->headers["connection"], "close");
            EXPECT_TRUE(conn.closedByPeer(5.0));
        } else {
            std::optional<HttpAnswer> b = conn.receive(5.0);
            ASSERT_TRUE(b) << "the connection was not kept";
            EXPECT_EQ(b->status, 200) << b->body;
        }
        rankserver::SqliteStore store(server.dbFile);
        EXPECT_EQ(store.player("tag", imei, server.clock.now()).has_value(), c.status == 200);
        EXPECT_EQ(store.player("tag", smuggled, server.clock.now()).has_value(), !c.closes);
    }
}

TEST(StrictHttpTest, HostValuesAreCheckedAsAuthorities) {
    struct HostCase {
        const char* value;
        bool valid;
    };
    for (const HostCase& c : std::vector<HostCase>{{"", true},
                                                   {"rank.example.com", true},
                                                   {"127.0.0.1:9080", true},
                                                   {"[2001:db8::1]", true},
                                                   {"xn--bcher-kva.example", true},
                                                   {"a%41b", true},
                                                   {"host:", true},
                                                   {":80", false},
                                                   {"a%4", false},
                                                   {"a:b:c", false},
                                                   {"[::1]x", false},
                                                   {"[]", false},
                                                   {"host:123456", false},
                                                   {"h\xc3\xa9", false},
                                                   {"a\"b", false}}) {
        EXPECT_EQ(rankserver::RequestHeadCheck::validHost(c.value), c.valid) << c.value;
    }
}

}  // namespace
