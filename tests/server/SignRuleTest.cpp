// The score signature's separator and letter case are settings of the server as of the client:
// a server answers a client signing as it does and refuses any other signing.
#include "RankTestSupport.h"

#include "server/ServerOptions.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>

using namespace ranktest;

namespace {

// The signature as a client with these settings computes it.
std::string clientSign(const std::string& imei, const std::string& score, char separator,
                       bool upper) {
    std::string text = imei + separator + score;
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
    const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out.push_back(hex[d[i] >> 4]);
        out.push_back(hex[d[i] & 15]);
    }
    return out;
}

Fields signedScore(const std::string& imei, const std::string& sign) {
    return {
        {"appTag", "t"}, {"imei", imei}, {"action", "scores"}, {"scores", "42"}, {"sign", sign}};
}

TEST(SignRuleTest, TheServerTakesTheSigningItIsSetTo) {
    struct Case {
        char serverSeparator;
        bool serverUpper;
        char clientSeparator;
        bool clientUpper;
        int status;
    };
    const Case cases[] = {
        {'|', false, '|', false, 200},  // the defaults on both sides
        {'|', true, '|', true, 200},    // both set to upper case
        {'|', true, '|', false, 403},   // the default client against an upper-case server
        {'|', false, '|', true, 403},   // an upper-case client against the default server
        {':', false, ':', false, 200}, {':', false, '|', false, 403}, {':', true, ':', true, 200},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        rankserver::SqliteStore store(dir.file("rank.sqlite3"));
        rankserver::MemoryRankIndex index;
        rankserver::ManualClock clock;
        rankserver::ServiceLimits limits;
        limits.sign.separator = c.serverSeparator;
        limits.sign.lowerCase = !c.serverUpper;
        rankserver::RankService service(store, index, clock, limits);
        service.load();
        std::string sign = clientSign("86001", "42", c.clientSeparator, c.clientUpper);
        rankserver::ServiceReply r = service.handle(formBody(signedScore("86001", sign)));
        EXPECT_EQ(r.status, c.status)
            << "server " << c.serverSeparator << " " << (c.serverUpper ? "upper" : "lower")
            << ", client " << c.clientSeparator << " " << (c.clientUpper ? "upper" : "lower")
            << ": " << r.body;
        EXPECT_EQ(store.player("t", "86001", clock.now()).has_value(), c.status == 200);
    }
}

TEST(SignRuleTest, TheServerProgramTakesBothSettings) {
    ScratchDir dir;
    ServerProcess server(dir.path(), {"--sign-case", "upper", "--sign-separator", "#"});
    EXPECT_EQ(
        post(server.port(), formBody(signedScore("a", clientSign("a", "42", '#', true)))).status,
        200);
    EXPECT_EQ(
        post(server.port(), formBody(signedScore("b", clientSign("b", "42", '|', false)))).status,
        403);
    std::string error;
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--sign-case", "Upper"},
                                                {"--sign-separator", "ab"},
                                                {"--sign-separator", " "}}) {
        EXPECT_FALSE(rankserver::ServerOptions::parse(bad, error)) << bad[0] << " " << bad[1];
    }
}

}  // namespace
