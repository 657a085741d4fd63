// The error report: its four lines, where each form sends them, and that the engine hands it
// every failure escaping a callback.
#include "TestSupport.h"

#include "ScriptedAndroidBridge.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "game/ErrorReport.h"
#include "host/Bridges.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Outside the anonymous namespace, so that the call trace can name it.
[[gnu::noinline]] void failInsideTick(int n) {
    throw std::runtime_error("tick " + std::to_string(n));
}

namespace {

using game::ErrorReportForm;

class ErrorReportTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host::Bridges::removeAll();
    }
    void TearDown() override {
        host::Bridges::removeAll();
        game::installErrorReport(ErrorReportForm::ConsoleOnly);
        EngineTest::TearDown();
    }

    // The texts the host received through its myLog method.
    static std::vector<std::string> hostLog(const host::ScriptedAndroidBridge& bridge) {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls()) {
            if (c.method == "myLog") out.push_back(c.arg.text());
        }
        return out;
    }
};

TEST_F(ErrorReportTest, FourLinesFrameTheMessageAndTheTrace) {
    auto lines = game::errorReportLines("bad belt", "  0: gameScene::GameLayer::update()");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(40, '-'));
    EXPECT_EQ(lines[1], "game error: bad belt\n");
    EXPECT_EQ(lines[2], "  0: gameScene::GameLayer::update()");
    EXPECT_EQ(lines[3], std::string(40, '-'));
}

// Where each form sends the four lines, with the Android bridge present so that the console
// and the host log can be told apart.
TEST_F(ErrorReportTest, EachFormWritesToItsPlaces) {
    struct Case {
        ErrorReportForm form;
        bool toConsole;
        bool toHost;
    };
    const Case cases[] = {
        {ErrorReportForm::ConsoleOnly, true, false},
        {ErrorReportForm::Full, true, true},
        {ErrorReportForm::Embedded, false, true},
    };
    const auto expected = game::errorReportLines("boom", "trace here");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        auto bridge = std::make_shared<host::ScriptedAndroidBridge>();
        host::Bridges::installAndroid(bridge);
        testsupport::ConsoleCapture console;
        game::installErrorReport(c.form);
        EXPECT_EQ(game::errorReportInForce(), c.form);
        game::reportError("boom", "trace here");

        // The host log's own "ret:" lines also reach the console; the report's lines are
        // looked for among the rest.
        std::vector<std::string> reportOnConsole;
        for (const auto& l : console.lines) {
            if (l.rfind("ret:", 0) != 0) reportOnConsole.push_back(l);
        }
        EXPECT_EQ(reportOnConsole, c.toConsole ? expected : std::vector<std::string>{});
        EXPECT_EQ(hostLog(*bridge), c.toHost ? expected : std::vector<std::string>{});
    }
}

TEST_F(ErrorReportTest, WithoutTheBridgeTheFullFormWritesTheLinesTwiceOnTheConsole) {
    testsupport::ConsoleCapture console;
    game::installErrorReport(ErrorReportForm::Full);
    game::reportError("boom", "trace");
    auto once = game::errorReportLines("boom", "trace");
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(console.lines, twice);
}

TEST_F(ErrorReportTest, TheEngineHandsEveryEscapingFailureToTheReportAndGoesOn) {
    testsupport::ConsoleCapture console;
    game::installErrorReport(ErrorReportForm::ConsoleOnly);
    auto scene = engine::Node::create<engine::Scene>();
    auto failing = engine::Node::create<engine::Node>();
    auto healthy = engine::Node::create<engine::Node>();
    scene->addChild(failing);
    scene->addChild(healthy);
    int failures = 0, healthyTicks = 0;
    failing->schedule(
        [&] {
            ++failures;
            failInsideTick(failures);
        },
        0.016);
    healthy->schedule([&] { ++healthyTicks; }, 0.016);
    engine::Director::get().runWithScene(scene);

    advance(0.016 * 10);
    EXPECT_EQ(failures, 10);
    EXPECT_EQ(healthyTicks, 10);
    int reports = 0;
    for (size_t i = 0; i + 3 < console.lines.size(); ++i) {
        if (console.lines[i] == std::string(40, '-') &&
            console.lines[i + 1].rfind("game error: tick ", 0) == 0) {
            ++reports;
            // The trace starts at the code that failed.
            EXPECT_NE(console.lines[i + 2].find("failInsideTick"), std::string::npos)
                << console.lines[i + 2];
            EXPECT_EQ(console.lines[i + 3], std::string(40, '-'));
        }
    }
    EXPECT_EQ(reports, 10);
    EXPECT_TRUE(console.contains("game error: tick 10\n"));
}

}  // namespace
