// The program's command line carries the rank client's settings, checked while it is read.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::optional<app::Options> parse(std::vector<std::string> args, std::string& error) {
    // The name fills argv[0], the program's place by convention, so the options start at index 1.
    // It goes in before any pointer is taken, since inserting moves the strings.
    args.insert(args.begin(), "plimzo");
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must stay unchanged until parsing
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    return app::Options::parse(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(RankOptionsTest, RankSettingsAreTakenInOrderAndCheckedWhileParsing) {
    std::string error;
    auto o = parse({"--rank-host", "rank.example.com", "--rank-port", "9123", "--rank-timeout", "2",
                    "--rank-sign-case", "upper"},
                   error);
    ASSERT_TRUE(o) << error;
    // Names lose their "--rank-" prefix and values stay text: "--rank-port" "9123" becomes
    // {"port", "9123"}. Comparing vectors also checks the order.
    EXPECT_EQ(o->rankSettings,
              (std::vector<std::pair<std::string, std::string>>{{"host", "rank.example.com"},
                                                                {"port", "9123"},
                                                                {"timeout", "2"},
                                                                {"sign-case", "upper"}}));
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } bad[] = {
        {{"--rank-port", "0"}, "--rank-port: bad value '0': not a port (1-65535)"},
        {{"--rank-host", "a/b"}, "--rank-host: bad value 'a/b': not a host name or address"},
        {{"--rank-port"}, "--rank-port needs a value"},
        {{"--rank-colour", "red"}, "unknown option '--rank-colour'"},
    };
    for (const auto& c : bad) {
        // The string is shared by the cases, so clearing it keeps one case's message from passing
        // for the next's.
        error.clear();
        EXPECT_FALSE(parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
