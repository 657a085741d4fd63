// The interstitial advert from the screens that ask for it: the title screen on every second
// visit and at a tap on its runner, the pause and result panels, and the toolkit's screens
// through the game's side of the toolkit. Every request counts towards one count of the whole
// program; every fifth reaches the host.
#include "ScreenFixture.h"

#include "ScriptedAndroidBridge.h"
#include "app/ToolkitEmbedding.h"
#include "game/Hero.h"
#include "gameScene/GameLayer.h"
#include "gameScene/ImageButton.h"
#include "gameScene/OverLayer.h"
#include "gameScene/PauseLayer.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

using gameScene::GameScene;
using gameScene::MainScene;

class AdvertCadenceTest : public screentest::ScreenTest {
public:
    void SetUp() override {
        ScreenTest::SetUp();
        bridge = std::make_shared<host::ScriptedAndroidBridge>();
        host::Bridges::installAndroid(bridge);
        startSession();
    }

    // Requests that reached the host, and toasts asked of it.
    long adverts() const { return calls("showCutAds"); }
    long toasts() const { return calls("showToast"); }

    // The ways into the callers.
    void visitTheTitle() { show<MainScene>(); }
    void tapTheRunner() {
        auto* title = running<MainScene>();
        ASSERT_NE(title, nullptr);
        auto at = title->hero->getPosition();
        tap(at.x, at.y);
        // The runner takes no touch: no button grew under it.
        EXPECT_EQ(title->shareBtn->getScale(), 1);
        advance(0.1);
    }
    void startARun() {
        auto* title = running<MainScene>();
        ASSERT_NE(title, nullptr);
        click(*title->startBtn);
        ASSERT_NE(running<GameScene>(), nullptr);
    }
    void pause() {
        auto* run = running<GameScene>();
        ASSERT_NE(run, nullptr);
        click(*run->pauseBtn);
        advance(0.3);
        ASSERT_NE(run->pauseLayer, nullptr);
    }
    void resume() {
        auto* run = running<GameScene>();
        ASSERT_NE(run, nullptr);
        ASSERT_NE(run->pauseLayer, nullptr);
        click(*run->pauseLayer->againBtn);
        advance(0.3);
        EXPECT_TRUE(game::runState().gameRun);
    }
    // The runner dies; the result panel comes after its splash.
    void dieToTheResultPanel() {
        auto* run = running<GameScene>();
        ASSERT_NE(run, nullptr);
        run->gameLayer->hero->died();
        advance(1.2);
        ASSERT_NE(run->overLayer, nullptr);
    }
    void playAgain() {
        auto* run = running<GameScene>();
        ASSERT_NE(run, nullptr);
        ASSERT_NE(run->overLayer, nullptr);
        click(*run->overLayer->againBtn);
        advance(0.3);
        ASSERT_NE(running<GameScene>(), run);
    }
    void backToTheTitle() {
        auto* run = running<GameScene>();
        ASSERT_NE(run, nullptr);
        ASSERT_NE(run->overLayer, nullptr);
        click(*run->overLayer->mainBtn);
        advance(0.3);
        ASSERT_NE(running<MainScene>(), nullptr);
    }
    void askFromTheToolkit() { embedding.showCutAds(); }

    std::shared_ptr<host::ScriptedAndroidBridge> bridge;
    app::ToolkitEmbedding embedding;

private:
    long calls(const std::string& method) const {
        return std::count_if(bridge->calls().begin(), bridge->calls().end(),
                             [&](const auto& c) { return c.method == method; });
    }
};

// One caller on its own: a run of its uses and the requests they make.
struct Caller {
    const char* name;
    int usesPerRequest;                             // the title counts every second visit
    std::function<void(AdvertCadenceTest&)> setUp;  // to where the caller is used
    std::function<void(AdvertCadenceTest&, int use)> use;
    friend void PrintTo(const Caller& c, std::ostream* os) { *os << c.name; }
};

class AdvertCallerTest : public AdvertCadenceTest, public ::testing::WithParamInterface<Caller> {};

TEST_P(AdvertCallerTest, EveryFifthRequestOfACallerReachesTheHost) {
    const Caller& c = GetParam();
    c.setUp(*this);
    ASSERT_EQ(game::cutNum(), 0);
    for (int use = 1; use <= 10 * c.usesPerRequest; ++use) {
        c.use(*this, use);
        const int requests = use / c.usesPerRequest;
        EXPECT_EQ(game::cutNum(), requests % 5) << "use " << use;
        EXPECT_EQ(adverts(), requests / 5) << "use " << use;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Callers, AdvertCallerTest,
    ::testing::Values(
        // The first visit, the one after the loading screen, counts nothing.
        Caller{"titleVisits", 2, [](AdvertCadenceTest&) {},
               [](AdvertCadenceTest& screens, int use) {
                   screens.visitTheTitle();
                   EXPECT_EQ(game::playTime, use);
               }},
        // Each tap also asks the host for a toast.
        Caller{"runnerTaps", 1, [](AdvertCadenceTest& screens) { screens.visitTheTitle(); },
               [](AdvertCadenceTest& screens, int use) {
                   screens.tapTheRunner();
                   EXPECT_EQ(screens.toasts(), use);
                   EXPECT_EQ(screens.bridge->calls().back().arg.text(), "谢谢你点我哦...");
               }},
        // All in the first run.
        Caller{"pauses", 1,
               [](AdvertCadenceTest& screens) {
                   screens.visitTheTitle();
                   screens.startARun();
               },
               [](AdvertCadenceTest& screens, int use) {
                   if (use > 1) screens.resume();
                   screens.pause();
               }},
        Caller{"resultPanels", 1,
               [](AdvertCadenceTest& screens) {
                   screens.visitTheTitle();
                   screens.startARun();
               },
               [](AdvertCadenceTest& screens, int use) {
                   if (use > 1) screens.playAgain();
                   screens.dieToTheResultPanel();
               }},
        Caller{"toolkit", 1, [](AdvertCadenceTest&) {},
               [](AdvertCadenceTest& screens, int) { screens.askFromTheToolkit(); }}),
    [](const auto& param) { return std::string(param.param.name); });

// The callers in turn, each making one request: the count is theirs together, so the fifth
// request reaches the host whichever caller makes it.
TEST_F(AdvertCadenceTest, CallersShareOneCount) {
    struct Step {
        const char* what;
        std::function<void()> act;
        int cutNum;  // the count after it
        long adverts;
    };
    visitTheTitle();  // the first visit counts nothing
    const Step steps[] = {
        {"second title visit", [&] { visitTheTitle(); }, 1, 0},
        {"runner tap", [&] { tapTheRunner(); }, 2, 0},
        {"pause",
         [&] {
             startARun();
             pause();
         },
         3, 0},
        {"toolkit",
         [&] {
             resume();
             askFromTheToolkit();
         },
         4, 0},
        {"result panel", [&] { dieToTheResultPanel(); }, 0, 1},
        {"toolkit",
         [&] {
             playAgain();
             askFromTheToolkit();
         },
         1, 1},
        {"pause", [&] { pause(); }, 2, 1},
        {"result panel",
         [&] {
             resume();
             dieToTheResultPanel();
         },
         3, 1},
        {"third title visit", [&] { backToTheTitle(); }, 3, 1},
        {"runner tap", [&] { tapTheRunner(); }, 4, 1},
        {"fourth title visit", [&] { visitTheTitle(); }, 0, 2},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(game::cutNum(), s.cutNum) << "after the " << s.what;
        EXPECT_EQ(adverts(), s.adverts) << "after the " << s.what;
    }
}

}  // namespace
