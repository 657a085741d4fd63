// The title screen: its controls, sounds and switches, the strolling runner and the back key
// (its advert requests are in AdvertCadenceTest).
#include "ScreenFixture.h"

#include "ScriptedAndroidBridge.h"
#include "engine/core/Application.h"
#include "engine/render/SpriteFrameCache.h"
#include "gameScene/ImageButton.h"

namespace {

using gameScene::MainScene;
using screentest::ScreenTest;

using MainSceneTest = ScreenTest;

// Starts with music and effects on and checks the title by child index. Child order decides what
// is drawn over what, so a new child inserted in the middle shifts the later indices and has to be
// added here too.
TEST_F(MainSceneTest, BuildsTheScreenInOrder) {
    startSession();
    auto title = show<MainScene>();
    const auto& children = title->getChildren();
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children[0], title->background);
    EXPECT_EQ(children[1], title->startBtn);
    EXPECT_EQ(children[2], title->shareBtn);
    // The runner walks over the share button but behind the switches, whose tops its feet
    // pass over.
    EXPECT_EQ(children[3], title->hero);
    EXPECT_EQ(children[4], title->effectBtn);
    EXPECT_EQ(children[5], title->musicBtn);
    // The middle of the 1136 x 640 design area: 1136 / 2 = 568 and 640 / 2 = 320.
    EXPECT_EQ(title->background->getPosition(), (engine::Vec2{568, 320}));
    // Start in the right half at about half height, share below it, the switches side by
    // side in the bottom right corner with music on the left.
    EXPECT_GT(title->startBtn->getPositionX(), 568);
    EXPECT_LT(title->shareBtn->getPositionY(), title->startBtn->getPositionY());
    EXPECT_LT(title->musicBtn->getPositionX(), title->effectBtn->getPositionX());
    EXPECT_EQ(title->musicBtn->getPositionY(), title->effectBtn->getPositionY());
    // World boxes rather than positions, so the button's size counts too: its right edge must lie
    // beyond 1000 of 1136 and its bottom edge below 100.
    EXPECT_GT(title->effectBtn->getWorldBox().maxX(), 1000);
    EXPECT_LT(title->effectBtn->getWorldBox().minY(), 100);
    EXPECT_EQ(title->effectBtn->image(), "pauseui/effectBtn_1.png");
    EXPECT_EQ(title->musicBtn->image(), "pauseui/musicBtn_1.png");
    // The title starts no music of its own.
    EXPECT_EQ(takeAudio(), std::vector<std::string>{});
}

// Positions are those of a 1136 x 640 screen; a taller one shows sky above 640, a wider one
// (2:1) simply cuts the top off.
TEST_F(MainSceneTest, ATallerScreenShowsSkyAboveTheDesignArea) {
    startSession();
    struct Case {
        double visibleHeight;
        bool sky;
    };
    // 639 sits just under the design height and must give no strip, while 852 leaves 852 - 640 =
    // 212 units to fill, which is the strip's expected height below.
    for (const Case& c : {Case{852, true}, Case{639, false}, Case{568, false}}) {
        SCOPED_TRACE(c.visibleHeight);
        // Set before the title is shown, so this covers how the screen is built at that height,
        // not how it reacts to a later change.
        engine::Director::get().setVisibleSize({1136, c.visibleHeight});
        auto title = show<MainScene>();
        EXPECT_EQ(title->background->getPosition(), (engine::Vec2{568, 320}));
        ASSERT_EQ(title->sky != nullptr, c.sky);
        // The assertion above has already shown that the strip is absent here, so there is nothing
        // to dereference.
        if (!c.sky) continue;
        // First among the children, so that everything else on the title is drawn over it.
        EXPECT_EQ(title->getChildren().front(), title->sky);
        EXPECT_EQ(title->sky->getWorldBox(), (engine::Rect{0, 640, 1136, 212}));
    }
}

TEST_F(MainSceneTest, TheSwitchesShowTheStateTheScreenIsReachedIn) {
    // The first argument is the music state and the second the effect state. The pictures ending
    // in _2 are the "off" ones, those ending in _1 the "on" ones.
    startSession(false, false);
    auto title = show<MainScene>();
    EXPECT_EQ(title->effectBtn->image(), "pauseui/effectBtn_2.png");
    EXPECT_EQ(title->musicBtn->image(), "pauseui/musicBtn_2.png");
}

// Starting from x 557 the first tick turns the runner right, whatever direction an earlier
// title screen left behind; it then walks 560..1100 and back, turning exactly at the ends and
// mirrored from the tick after it reaches 1100 until the tick after it reaches 560.
TEST_F(MainSceneTest, TheRunnerStrollsBetween560And1100) {
    // The direction lives outside the title scene and outlasts it, so it is set by hand before
    // each pass to stand for either value an earlier title may have left.
    for (auto leftBehind : {gameScene::StrollDir::right, gameScene::StrollDir::left}) {
        SCOPED_TRACE(leftBehind == gameScene::StrollDir::right ? "right" : "left");
        gameScene::dir = leftBehind;
        startSession();
        auto title = show<MainScene>();
        EXPECT_EQ(title->hero->getPosition(), (engine::Vec2{557, 160}));
        EXPECT_EQ(title->hero->getScaleX(), 1);

        // Index i holds the state after tick i + 1, so x[180] is the position after tick 181.
        std::vector<double> x, scaleX;
        // One leg is (1100 - 560) / 3 = 180 ticks and a round trip 360, so 800 ticks cover more
        // than two round trips and both kinds of turn.
        for (int tick = 1; tick <= 800; ++tick) {
            advance(0.016);
            x.push_back(title->hero->getPositionX());
            scaleX.push_back(title->hero->getScaleX());
        }
        // The start at 557 lies one step of 3 outside the range. The first tick brings the runner
        // to 560, and the minimum below shows that it does not leave the range again.
        EXPECT_EQ(x[0], 560);
        EXPECT_EQ(*std::min_element(x.begin(), x.end()), 560);
        EXPECT_EQ(*std::max_element(x.begin(), x.end()), 1100);
        // Tick 181 reaches 1100, unmirrored; tick 182 turns; tick 361 is back at 560.
        EXPECT_EQ(x[180], 1100);
        EXPECT_EQ(scaleX[180], 1);
        EXPECT_EQ(x[181], 1097);
        EXPECT_EQ(scaleX[181], -1);
        EXPECT_EQ(x[360], 560);
        EXPECT_EQ(scaleX[360], -1);
        EXPECT_EQ(x[361], 563);
        EXPECT_EQ(scaleX[361], 1);
        EXPECT_EQ(x[540], 1100);
        // Each tick must move the runner by exactly 3, turns included, so it neither rests at an
        // end nor overshoots and jumps back.
        for (size_t i = 1; i < x.size(); ++i)
            EXPECT_EQ(std::abs(x[i] - x[i - 1]), 3) << "tick " << i + 1;
        // Both passes share one fixture set-up, so the director is reset here before the next
        // title is shown.
        engine::Director::get().reset();
    }
}

// At 42 frames a second frame n begins at n / 42 s: frame 5 at about 0.119 s, and at 23 / 42,
// about 0.548 s, the animation is back at frame 0. The extra 0.0001 s steps just past the
// boundary, so rounding cannot leave the previous frame showing.
TEST_F(MainSceneTest, TheRunnerPlaysItsStrollFramesAt42PerSecond) {
    startSession();
    auto title = show<MainScene>();
    auto frame = [&] { return title->hero->getSpriteFrame(); };
    EXPECT_EQ(frame(), engine::SpriteFrameCache::get("yidianqianpao0000"));
    advanceTo(1.0 / 42 * 5 + 0.0001);
    EXPECT_EQ(frame(), engine::SpriteFrameCache::get("yidianqianpao0005"));
    advanceTo(1.0 / 42 * 23 + 0.0001);
    EXPECT_EQ(frame(), engine::SpriteFrameCache::get("yidianqianpao0000"));
}

TEST_F(MainSceneTest, TheBackKeyReleaseEndsTheDesktopGame) {
    engine::Application::setPlatformName("linux");
    startSession();
    show<MainScene>();
    auto& d = engine::Director::get();
    // The event is stamped with the current time, and advance(0) lets the director handle it
    // without moving the game clock.
    d.postKey(d.now(), engine::Key::Back, engine::KeyPhase::Pressed);
    advance(0);
    EXPECT_FALSE(engine::Application::quitRequested());
    d.postKey(d.now(), engine::Key::Back, engine::KeyPhase::Released);
    advance(0);
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(MainSceneTest, ButtonsGrowAtThePressAndActAtTheReleaseWhereverTheFingerIs) {
    startSession();
    auto title = show<MainScene>();
    press(*title->startBtn);
    EXPECT_DOUBLE_EQ(title->startBtn->getScale(), 1.1);
    // Finger 1 is dragged far from the button. The button must stay enlarged and the title must
    // stay on show until that finger lifts.
    touchMove(1, 100, 600);
    EXPECT_DOUBLE_EQ(title->startBtn->getScale(), 1.1);
    EXPECT_EQ(running<MainScene>(), title.get());
    release(1, {100, 600});
    EXPECT_DOUBLE_EQ(title->startBtn->getScale(), 1);
    EXPECT_NE(running<gameScene::GameScene>(), nullptr);
}

// Splits the tap in two: the click and the run track belong to the press, the change of scene to
// the release. The two seconds that follow show that the run does not start its track a second
// time.
TEST_F(MainSceneTest, TheStartButtonStartsTheRunTrackAtItsPress) {
    struct Case {
        bool musicOn;
        std::vector<std::string> atPress;
    };
    const Case cases[] = {
        {true, {"playEffect music/click.mp3", "playMusic music/back.mp3"}},
        {false, {"playEffect music/click.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.musicOn);
        // Each case gets its own set-up and tear-down, on top of the ones gtest runs around the
        // test body, so no setting or recorded sound carries over.
        SetUp();
        startSession(c.musicOn);
        auto title = show<MainScene>();
        // Taking the recorded audio also empties it, so the next call returns only what the press
        // caused.
        takeAudio();
        press(*title->startBtn);
        EXPECT_EQ(takeAudio(), c.atPress);
        release();
        ASSERT_NE(running<gameScene::GameScene>(), nullptr);
        advance(2);
        EXPECT_EQ(takeAudio(), std::vector<std::string>{});
        TearDown();
    }
}

// The press looks at the state before the flip, and the release does the flip. Turning effects off
// therefore still clicks, while turning them on is silent.
TEST_F(MainSceneTest, TheEffectSwitchClicksWhenTurnedOffAndIsSilentWhenTurnedOn) {
    startSession();
    auto title = show<MainScene>();
    takeAudio();
    press(*title->effectBtn);
    EXPECT_EQ(takeAudio(), std::vector<std::string>{"playEffect music/click.mp3"});
    release();
    EXPECT_FALSE(game::IsOnEffect);
    EXPECT_EQ(title->effectBtn->image(), "pauseui/effectBtn_2.png");
    press(*title->effectBtn);
    EXPECT_EQ(takeAudio(), std::vector<std::string>{});
    release();
    EXPECT_TRUE(game::IsOnEffect);
    EXPECT_EQ(title->effectBtn->image(), "pauseui/effectBtn_1.png");
    EXPECT_EQ(prefWrites(), (std::vector<std::string>{"IsOnEffect=false", "IsOnEffect=true"}));
    // The fallback is false, so a true result can only come from a value that was really stored.
    EXPECT_TRUE(engine::PreferenceStore::get().getBool("IsOnEffect", false));
}

TEST_F(MainSceneTest, TheMusicSwitchPausesAndStartsTheTitleTrack) {
    // Also when the screen was reached with music off.
    for (bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn);
        SetUp();
        startSession(musicOn);
        auto title = show<MainScene>();
        takeAudio();
        std::vector<std::string> releases;
        // Two flips lead back to the starting state, which is why the flag and the picture are
        // compared with musicOn at the end.
        for (int flip = 0; flip < 2; ++flip) {
            click(*title->musicBtn);
            auto audio = takeAudio();
            ASSERT_EQ(audio.front(), "playEffect music/click.mp3");
            // The click comes first and the music command, if there is one, second. The size check
            // keeps a flip that sent only the click from reading past the end.
            releases.push_back(audio.size() > 1 ? audio[1] : "");
        }
        if (musicOn) {
            EXPECT_EQ(releases,
                      (std::vector<std::string>{"pauseMusic", "playMusic music/main.mp3"}));
            EXPECT_EQ(prefWrites(),
                      (std::vector<std::string>{"IsOnMusic=false", "IsOnMusic=true"}));
        } else {
            EXPECT_EQ(releases,
                      (std::vector<std::string>{"playMusic music/main.mp3", "pauseMusic"}));
            EXPECT_EQ(prefWrites(),
                      (std::vector<std::string>{"IsOnMusic=true", "IsOnMusic=false"}));
        }
        EXPECT_EQ(game::IsOnMusic, musicOn);
        EXPECT_EQ(title->musicBtn->image(),
                  musicOn ? "pauseui/musicBtn_1.png" : "pauseui/musicBtn_2.png");
        TearDown();
    }
}

TEST_F(MainSceneTest, TheShareTextCarriesTheBestReadWhenTheScreenWasBuilt) {
    auto bridge = std::make_shared<host::ScriptedAndroidBridge>();
    host::Bridges::installAndroid(bridge);
    struct Case {
        int stored;  // -1: never stored
        std::string text;
    };
    const Case cases[] = {{-1, "我在《Plimzo》轻松获得0分"}, {12, "我在《Plimzo》轻松获得12分"}};
    for (const auto& c : cases) {
        // A fresh store for each case, because the 99 written below would otherwise be the best
        // score that the next case starts from.
        engine::PreferenceStore::install(std::make_unique<engine::MemoryPreferenceStore>());
        startSession(true, true, c.stored);
        auto title = show<MainScene>();
        // A best stored after the screen was built is not in its text.
        engine::PreferenceStore::get().setInt("highScore", 99);
        takeAudio();
        // Drops bridge calls made while the title was being built, so that the one call counted
        // below is the share itself.
        bridge->clearCalls();
        press(*title->shareBtn);
        EXPECT_EQ(takeAudio(), std::vector<std::string>{"playEffect music/click.mp3"});
        // The press only clicks; the text goes to the bridge at the release.
        EXPECT_TRUE(bridge->calls().empty());
        release();
        ASSERT_EQ(bridge->calls().size(), 1u);
        EXPECT_EQ(bridge->calls()[0].method, "shareSimple");
        EXPECT_EQ(bridge->calls()[0].arg.text(), c.text);
    }
}

}  // namespace
