/*
 * Pins down how RankSettings takes its values: the defaults, the check that set() makes for a key,
 * and the environment laid over the defaults. The cases start from RankSettings::defaults(), so a
 * value set in one does not reach another. The URL built from host, port and path is the main
 * witness of what was taken, while the remaining values are read from their fields.
 */
#include "TestSupport.h"

#include "orvendel/rank/RankSettings.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvendel;

namespace {

TEST(RankSettingsTest, DefaultsAreTheProtocolsAndTheLocalServer) {
    RankSettings s = RankSettings::defaults();
    EXPECT_EQ(s.url(), "http://127.0.0.1:9080/rankManager/phone/GetRankAction2.action");
    EXPECT_EQ(s.fallbackImei.size(), 17u);
    EXPECT_EQ(s.signSeparator, '|');
    EXPECT_TRUE(s.signLowerCase);
    EXPECT_EQ(s.timeoutSeconds, 15);
}

TEST(RankSettingsTest, EveryValueIsCheckedBeforeItIsTaken) {
    // The rows sit close to the limits: ports 0 and 65536 fall just outside 1-65535, and 16
    // digits, or 16 digits and a letter, are refused where 17 digits pass. "80x" and "nan" matter
    // because the C number parsers would take them, the first as 80.
    struct Case {
        std::string key, value;
        bool accepted;
    } cases[] = {
        {"host", "rank.example.com", true},
        {"host", "10.0.0.7", true},
        {"host", "::1", true},
        {"host", "[fe80::1]", true},
        {"host", "", false},
        {"host", "evil.com/x?", false},
        {"host", "user@host", false},
        {"host", "a b", false},
        {"host", "-flag", false},
        {"port", "9081", true},
        {"port", "0", false},
        {"port", "65536", false},
        {"port", "80x", false},
        {"path", "/other/path.action", true},
        {"path", "no-slash", false},
        {"path", "/a?b=1", false},
        {"fallback-imei", "12345678901234567", true},
        {"fallback-imei", "1234567890123456", false},
        {"fallback-imei", "1234567890123456a", false},
        {"sign-separator", "#", true},
        {"sign-separator", "##", false},
        {"sign-separator", " ", false},
        {"sign-case", "upper", true},
        {"sign-case", "Upper", false},
        {"timeout", "0.5", true},
        {"timeout", "0", false},
        {"timeout", "nan", false},
        {"timeout", "soon", false},
        {"colour", "red", false},
    };
    for (const auto& c : cases) {
        RankSettings s = RankSettings::defaults();
        const std::string before = s.url();
        auto error = s.set(c.key, c.value);
        // An empty optional from set() means the value was taken; an error text means it was
        // refused.
        EXPECT_EQ(!error.has_value(), c.accepted) << c.key << " " << c.value;
        if (error) {
            EXPECT_EQ(s.url(), before) << "a refused value changed nothing";
        }
    }
    RankSettings s = RankSettings::defaults();
    ASSERT_FALSE(s.set("host", "::1"));
    ASSERT_FALSE(s.set("port", "9081"));
    // The bare address gains brackets in the URL, since its own colons could not otherwise be told
    // from the one before the port.
    EXPECT_EQ(s.url(), "http://[::1]:9081/rankManager/phone/GetRankAction2.action");
}

TEST(RankSettingsTest, TheEnvironmentOverridesAndABadValueIsOneLine) {
    testsupport::ConsoleCapture console;
    std::map<std::string, std::string> env = {{"PLIMZO_RANK_HOST", "rank.example.com"},
                                              {"PLIMZO_RANK_PORT", "nine"},
                                              {"PLIMZO_RANK_SIGN_CASE", "upper"},
                                              {"PLIMZO_RANK_TIMEOUT", "2.5"}};
    RankSettings s = RankSettings::defaults();
    // The lookup is passed in, so the test leaves the process environment alone; nullptr stands
    // for an unset variable, as with getenv.
    s.applyEnvironment([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(s.host, "rank.example.com");
    // "nine" is refused and the default port stays, yet the good values around it are still
    // applied.
    EXPECT_EQ(s.port, 9080);
    EXPECT_FALSE(s.signLowerCase);
    EXPECT_EQ(s.timeoutSeconds, 2.5);
    EXPECT_EQ(console.lines,
              std::vector<std::string>{
                  "rank settings: PLIMZO_RANK_PORT \"nine\" ignored: not a port (1-65535)"});
    EXPECT_EQ(RankSettings::optionName("fallback-imei"), "--rank-fallback-imei");
    EXPECT_EQ(RankSettings::environmentName("sign-separator"), "PLIMZO_RANK_SIGN_SEPARATOR");
}

}  // namespace
