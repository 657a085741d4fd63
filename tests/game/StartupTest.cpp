// The two starts: the standalone one with its error-report forms and asset folder, and the
// embedded one, which asks the host where the game is installed.
#include "TestSupport.h"

#include "ScriptedAndroidBridge.h"
#include "app/EmbeddedStart.h"
#include "app/Startup.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Assets.h"
#include "engine/core/Director.h"
#include "game/ErrorReport.h"
#include "game/GameModule.h"
#include "game/HostBridge.h"
#include "gameScene/LoadScene.h"
#include "host/Bridges.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Gives each test the same blank start: no search paths, no host bridges, and the start-up, cut-ad
// and LoadScene state reset. All of this is reached through static calls or free functions and
// outlives a fixture object, so it is cleared before and after a test. The tests run one of the
// two starts and then read its outcome from the director, the asset paths, the error report in
// force and the recorded host calls.
class StartupTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Assets::clearSearchPaths();
        host::Bridges::removeAll();
        app::resetStartupForTests();
        game::resetCutNumForTests();
        gameScene::LoadScene::resetModuleForTests();
    }
    void TearDown() override {
        host::Bridges::removeAll();
        // A start leaves the Full or Embedded form in force; without this line it would carry over
        // into the next test.
        game::installErrorReport(game::ErrorReportForm::ConsoleOnly);
        app::resetStartupForTests();
        engine::Assets::clearSearchPaths();
        EngineTest::TearDown();
    }

    // Keeps the texts of myLog calls in call order. Queries on the same bridge, such as
    // getGamePath, are left out, so the result reads like the host's own log.
    static std::vector<std::string> hostLog(const host::ScriptedAndroidBridge& bridge) {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls()) {
            if (c.method == "myLog") out.push_back(c.arg.text());
        }
        return out;
    }
    static std::string runningScene() {
        auto* s = engine::Director::get().getRunningScene();
        // A start that failed leaves no scene, and "none" lets the tests compare that as text.
        return s ? s->className() : "none";
    }
    // Whether `wanted` appears in `lines` in this order (other lines may come between).
    static bool inOrder(const std::vector<std::string>& lines,
                        const std::vector<std::string>& wanted) {
        // The search resumes one past each match, so a wanted line that is repeated needs its own
        // occurrence: {"", ""} is not met by a single empty line.
        auto it = lines.begin();
        for (const auto& w : wanted) {
            it = std::find(it, lines.end(), w);
            if (it == lines.end()) return false;
            ++it;
        }
        return true;
    }
};

TEST_F(StartupTest, StandaloneStartEndsOnTheLoadingScreenWithTheFullReport) {
    testsupport::TraceCapture trace;
    ASSERT_TRUE(app::standaloneStart());
    EXPECT_EQ(runningScene(), "LoadScene");
    EXPECT_EQ(game::errorReportInForce(), game::ErrorReportForm::Full);
    EXPECT_EQ(engine::Assets::searchPaths(), (std::vector<std::string>{"", "res/"}));
    EXPECT_EQ(game::codeSearchList(), (std::vector<std::string>{"src/"}));
    EXPECT_FALSE(game::missingFilePopup);
    // The host is asked once whether adverts are shown, after the points callback was registered.
    std::vector<std::string> methods;
    for (const auto& e : trace.of("host")) methods.push_back(e["method"]);
    // No bridge is installed here, yet both calls appear, because a call is traced when it is
    // attempted and not when it succeeds.
    EXPECT_EQ(methods, (std::vector<std::string>{"setJifenCallBack", "getIsShowAds"}));
}

TEST_F(StartupTest, AnUnknownFirstSceneDoesNotStart) {
    testsupport::ConsoleCapture console;
    app::GameOptions options;
    options.firstScene = "nowhere";
    EXPECT_FALSE(app::standaloneStart(options));
    EXPECT_EQ(runningScene(), "none");
    EXPECT_TRUE(console.contains("unknown first scene: nowhere"));
}

TEST_F(StartupTest, EmbeddedStartWithoutTheBridgeLogsToTheConsoleAndAddsRootFolders) {
    testsupport::ConsoleCapture console;
    ASSERT_TRUE(app::embeddedStart());
    // With no host to ask, the install folder is empty text. "respath" + "" + "/res/" gives
    // "respath/res/", and the code search list "src/;res/;" grows by ";/src".
    EXPECT_TRUE(inOrder(console.lines, {"startpath", "src/;res/", "", "", "respath/res/",
                                        "src/;res/;;/src", "", "nowPath"}))
        << ::testing::PrintToString(console.lines);
    // The same empty folder turns the two install entries into "/res/" and "/", still ahead of the
    // game's own "res/".
    EXPECT_EQ(engine::Assets::searchPaths(), (std::vector<std::string>{"", "/res/", "/", "res/"}));
    EXPECT_EQ(runningScene(), "LoadScene");
    EXPECT_EQ(game::errorReportInForce(), game::ErrorReportForm::Embedded);
}

TEST_F(StartupTest, EmbeddedStartPutsTheInstallFolderBeforeTheGamesOwnAssets) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side out of each other's folder.
    fs::path install = fs::temp_directory_path() / ("plimzo-install-" + std::to_string(::getpid()));
    fs::create_directories(install / "res/mainui");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // start looks for it.
    std::ofstream(install / "res/mainui/mainback.jpg") << "installed";

    auto bridge = std::make_shared<host::ScriptedAndroidBridge>();
    bridge->answer("getGamePath", install.string());
    bridge->answer("getGameServer", "rank.example.org");
    host::Bridges::installAndroid(bridge);
    testsupport::ConsoleCapture console;
    ASSERT_TRUE(app::embeddedStart());

    const std::string path = install.string();
    EXPECT_EQ(engine::Assets::searchPaths(),
              (std::vector<std::string>{"", path + "/res/", path + "/", "res/"}));
    // The file exists under the install folder's res, which comes before "res/" in the search
    // order, so the installed copy is the one found.
    EXPECT_EQ(engine::Assets::resolve("mainui/mainback.jpg"), path + "/res/mainui/mainback.jpg");
    EXPECT_TRUE(
        inOrder(hostLog(*bridge), {"startpath", "ret:\t" + path, "serverAddress:rank.example.org",
                                   path, "respath" + path + "/res/", "nowPath"}))
        << ::testing::PrintToString(hostLog(*bridge));
    EXPECT_EQ(runningScene(), "LoadScene");
    fs::remove_all(install);
}

TEST_F(StartupTest, EmbeddedStartStopsWhenTheHostFailsThePathQuery) {
    auto bridge = std::make_shared<host::ScriptedAndroidBridge>();
    bridge->fail("getGamePath", "ClassNotFound");
    host::Bridges::installAndroid(bridge);
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(app::embeddedStart());

    auto log = hostLog(*bridge);
    auto frame = std::find(log.begin(), log.end(), std::string(40, '-'));
    ASSERT_NE(frame, log.end()) << ::testing::PrintToString(log);
    // The checks below read up to frame[3], so at least four lines must remain from the opening
    // dashes on.
    ASSERT_GE(log.end() - frame, 4);
    // rfind with position 0 can match only at the start of the text, which makes this a prefix
    // test.
    EXPECT_EQ(frame[1].rfind("game error: ", 0), 0u);
    EXPECT_EQ(frame[1].back(), '\n');
    EXPECT_EQ(frame[3], std::string(40, '-'));
    // Nothing after the path query ran: no folder, no module, no scene.
    EXPECT_EQ(std::find(log.begin(), log.end(), "nowPath"), log.end());
    EXPECT_EQ(engine::Assets::searchPaths(), (std::vector<std::string>{""}));
    EXPECT_EQ(runningScene(), "none");
    // Time moves on to show that no scene was merely queued to appear later.
    advance(2);
    EXPECT_EQ(runningScene(), "none");
    // The report went to the host only, and the embedded report stays in force.
    EXPECT_FALSE(console.contains(std::string(40, '-')));
    EXPECT_EQ(game::errorReportInForce(), game::ErrorReportForm::Embedded);
}

TEST_F(StartupTest, AfterTheEmbeddedStartLaterFailuresGoToTheHostLogOnly) {
    auto bridge = std::make_shared<host::ScriptedAndroidBridge>();
    bridge->answer("getGamePath", "/data/game");
    host::Bridges::installAndroid(bridge);
    ASSERT_TRUE(app::embeddedStart());
    // Drops the calls of the start itself, so the log below holds just the four lines of the one
    // report.
    bridge->clearCalls();
    testsupport::ConsoleCapture console;
    // guard catches what the function throws and hands it to the error report that the embedded
    // start installed.
    engine::Director::get().guard([] { throw std::runtime_error("late failure"); });
    auto log = hostLog(*bridge);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "game error: late failure\n");
    EXPECT_FALSE(console.contains(std::string(40, '-')));
}

}  // namespace
