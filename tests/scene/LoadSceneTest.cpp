// The loading screen: its one label, the second it waits, what it loads and the title
// screen that takes over.
#include "ScreenFixture.h"

#include "engine/core/Assets.h"
#include "engine/core/Label.h"
#include "engine/core/Trace.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/Hero.h"
#include "gameScene/GameLayer.h"
#include "gameScene/GameScene.h"
#include "gameScene/ImageButton.h"

#include <map>

namespace {

using gameScene::LoadScene;
using gameScene::MainScene;

class LoadSceneTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        engine::SpriteFrameCache::clear();
        engine::Director::get().setSceneListener([](const engine::Scene& s) {
            engine::Trace::Fields f;
            f["name"] = s.className();
            engine::Trace::event("scene", f);
        });
    }
    // The trace from the loading screen's load on: sounds and scenes in order.
    std::vector<std::string> soundsAndScenes() const {
        std::vector<std::string> out;
        for (const auto& e : trace.events) {
            if (e["ev"] == "audio")
                out.push_back(e["op"].get<std::string>() + " " + e.value("file", ""));
            if (e["ev"] == "scene") out.push_back("scene " + e["name"].get<std::string>());
        }
        return out;
    }
};

TEST_F(LoadSceneTest, ShowsOneCentredLabel) {
    ASSERT_TRUE(app::standaloneStart());
    auto* load = running<LoadScene>();
    ASSERT_NE(load, nullptr);
    ASSERT_EQ(load->getChildren().size(), 1u);
    EXPECT_EQ(load->getChildren()[0], load->label);
    EXPECT_EQ(load->label->getString(), "正在拼命加载中..");
    EXPECT_EQ(load->label->getPosition(), (engine::Vec2{568, 320}));
    EXPECT_EQ(load->label->getAnchorPoint(), (engine::Vec2{0.5, 0.5}));
}

TEST_F(LoadSceneTest, TheTitleComesOneSecondLaterAfterTheSheetsAndTheTitleMusic) {
    ASSERT_TRUE(app::standaloneStart());
    advanceTo(0.999999);
    EXPECT_NE(running<LoadScene>(), nullptr);
    EXPECT_FALSE(engine::SpriteFrameCache::has("yidianqianpao0000"));
    EXPECT_EQ(soundsAndScenes(), std::vector<std::string>{"scene LoadScene"});
    advanceTo(1.0);
    ASSERT_NE(running<MainScene>(), nullptr);
    EXPECT_EQ(soundsAndScenes(), (std::vector<std::string>{
                                     "scene LoadScene",
                                     "preloadEffect music/hurt.mp3",
                                     "preloadMusic music/back.mp3",
                                     "preloadMusic music/main.mp3",
                                     "preloadEffect music/click.mp3",
                                     "playMusic music/main.mp3",
                                     "scene MainScene",
                                 }));
    for (const char* frame :
         {"yidianqianpao0022", "yidianshache0000", "yidianqianchong0000", "wushi0000", "kulou0000",
          "xueyepenjian0000", "yindiantiao0000", "jiasu0000", "jiansu0000"}) {
        EXPECT_TRUE(engine::SpriteFrameCache::has(frame)) << frame;
    }
}

TEST_F(LoadSceneTest, AStartWithMusicOffLoadsButPlaysNoMusic) {
    engine::PreferenceStore::get().setBool("IsOnMusic", false);
    ASSERT_TRUE(app::standaloneStart());
    advanceTo(1.0);
    auto title = running<MainScene>();
    ASSERT_NE(title, nullptr);
    auto sounds = soundsAndScenes();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "playMusic music/main.mp3"), 0);
    EXPECT_EQ(title->musicBtn->image(), "pauseui/musicBtn_2.png");
}

// The loading screen's module sets the counter to 0 before the first title counts itself,
// so the first title (visit 1) makes no advert request.
TEST_F(LoadSceneTest, TheFirstTitleSeesTheVisitCounterAtZero) {
    game::playTime = 41;
    ASSERT_TRUE(app::standaloneStart());
    EXPECT_EQ(game::playTime, 0);
    advanceTo(1.0);
    EXPECT_EQ(game::playTime, 1);
    EXPECT_EQ(game::cutNum(), 0);
}

}  // namespace

namespace {

// Without any sheet the run goes on with invisible stand-ins of the frames' own sizes: the
// runner's hit box stays where the game's rules put it, and each missing frame is one line.
TEST_F(LoadSceneTest, WithEverySheetMissingTheRunnerKeepsItsHitBoxAndEachFrameIsOneLine) {
    engine::SpriteFrameCache::clear();
    engine::Assets::clearSearchPaths();
    engine::Assets::setDefaultLocation("/nonexistent-plimzo-assets");
    testsupport::ConsoleCapture console;
    game::loadAllSheets();
    startSession();
    auto run = show<gameScene::GameScene>();
    auto& hero = *run->gameLayer->hero;
    // 3 s of running with jumps: the runner's running, jumping and braking frames all come up.
    for (int i = 0; i < 6; ++i) {
        advance(0.5);
        hero.jump();
        EXPECT_EQ(hero.getContentSize(), (engine::Size{130, 150}));
        EXPECT_EQ(hero.getRect(), game::Hero::rectAt(hero.x, hero.y, 130));
    }
    std::map<std::string, int> reports;
    for (const auto& line : console.lines) {
        if (line.starts_with("sprite frame not found: ")) ++reports[line];
    }
    EXPECT_GT(reports.size(), 20u);
    for (const auto& [line, count] : reports) EXPECT_EQ(count, 1) << line;
    engine::SpriteFrameCache::clear();
    engine::Assets::setDefaultLocation("");
}

}  // namespace
