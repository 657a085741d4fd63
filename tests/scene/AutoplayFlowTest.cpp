// The built-in player's way through the whole game: loading, title, runs with a pause, the
// result panel, another run or the title again; the same seed repeats it exactly.
#include "ScreenFixture.h"

#include "app/Autoplay.h"
#include "app/AutoplayScreens.h"

#include <map>

namespace {

class AutoplayFlowTest : public screentest::ScreenTest {
protected:
    void TearDown() override {
        gameScene::GameScene::setTickListener({});
        app::screenAutoplaySettings() = app::ScreenAutoplaySettings{};
        ScreenTest::TearDown();
    }

    // The screens and panels a session of `seconds` went through, with their times.
    std::vector<std::string> session(uint64_t seed, double seconds) {
        SetUp();
        screentest::traceScenesAndPlayShortRuns(seed);
        EXPECT_TRUE(app::standaloneStart());
        app::installAutoplay();
        advanceTo(seconds);
        std::vector<std::string> out;
        for (const auto& e : trace.events) {
            std::string ev = e["ev"];
            if (ev == "scene") out.push_back(e["t"].dump() + " " + e["name"].get<std::string>());
            if (ev == "panel")
                out.push_back(e["t"].dump() + " " + e["op"].get<std::string>() + " " +
                              e["name"].get<std::string>());
            if (ev == "died") out.push_back(e["t"].dump() + " died");
        }
        TearDown();
        return out;
    }
    static size_t count(const std::vector<std::string>& events, const std::string& what) {
        return std::count_if(events.begin(), events.end(), [&](const std::string& e) {
            return e.size() >= what.size() &&
                   e.compare(e.size() - what.size(), what.size(), what) == 0;
        });
    }
};

TEST_F(AutoplayFlowTest, GoesFromLoadingThroughRunsAndPanelsAndRepeatsWithTheSeed) {
    auto events = session(1, 30);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "0.0 LoadScene");
    EXPECT_EQ(events[1], "1.0 MainScene");
    EXPECT_EQ(events[2].substr(events[2].find(' ')), " GameScene");
    // Every run is paused once and resumed; runs end on the result panel, which leads to
    // another run or to the title.
    EXPECT_GE(count(events, "add PauseLayer"), 2u) << ::testing::PrintToString(events);
    EXPECT_EQ(count(events, "add PauseLayer"), count(events, "remove PauseLayer"));
    EXPECT_GE(count(events, "add OverLayer"), 3u) << ::testing::PrintToString(events);
    EXPECT_EQ(count(events, "died"), count(events, "add OverLayer"));
    std::map<std::string, int> afterResult;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        if (count({events[i]}, "remove OverLayer") == 1)
            ++afterResult[events[i + 1].substr(events[i + 1].find(' ') + 1)];
    }
    EXPECT_GE(afterResult["GameScene"], 1) << ::testing::PrintToString(events);
    EXPECT_GE(afterResult["MainScene"], 1);
    EXPECT_EQ(afterResult["GameScene"] + afterResult["MainScene"],
              static_cast<int>(count(events, "remove OverLayer")));
    // The same seed, the same session: a shorter one is the start of the longer one.
    auto again = session(1, 15);
    ASSERT_LT(again.size(), events.size());
    EXPECT_EQ(again, std::vector<std::string>(events.begin(), events.begin() + again.size()));
}

}  // namespace
