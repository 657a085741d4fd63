// The pause and result panels over a halted run: the best score, their buttons and switches
// with their sounds, the slide-out and what follows it.
#include "ScreenFixture.h"

#include "engine/core/Label.h"
#include "engine/core/LabelBMFont.h"
#include "gameScene/ImageButton.h"
#include "gameScene/OverLayer.h"
#include "gameScene/PauseLayer.h"
#include "tests/engine/PixelCanvas.h"

#include <map>

#include <stdexcept>

namespace {

using gameScene::GameScene;
using gameScene::MainScene;
using gameScene::OverLayer;
using gameScene::PauseLayer;

// Puts a run scene on show, halts it with one of the two panels, then steps the game clock by hand
// and checks what the panel shows, plays, stores and leads to. The scene, run state, preferences
// and trace are reached through globals or the fixture, so one case's leftovers would show in the
// next. Tests that loop over cases therefore call SetUp and TearDown around each one, on top of
// the pair gtest itself makes, and both must stand being repeated.
class PanelTest : public screentest::ScreenTest {
protected:
    // A run scene that is running, with the panel of `kind` slid in at (0, 0).
    std::shared_ptr<GameScene> runWithPanel(const std::string& kind, int score) {
        // The scene is shown first and the score set afterwards, since a new run starts its score
        // at 0. The score must be in place before the run halts, because that is when it is
        // compared with the stored best.
        auto run = show<GameScene>();
        game::runState().scoreNumber = score;
        // The pause panel is reached through its real button, the result panel by ending the run
        // directly. Any kind other than "pause" gives the result panel.
        if (kind == "pause") {
            click(*run->pauseBtn);
        } else {
            run->gameOver();
        }
        // The slide-in takes no longer than 0.3 s; without this step the positions and clicks that
        // follow would meet a panel still on its way.
        advance(0.3);
        return run;
    }
    // The panel of that kind must be up, as its pointer is dereferenced unchecked. The reference
    // is good only as long as the panel lives. Any name but "again" gives the title button.
    static gameScene::ImageButton& button(GameScene& run, const std::string& kind,
                                          const std::string& which) {
        if (kind == "pause")
            return which == "again" ? *run.pauseLayer->againBtn : *run.pauseLayer->mainBtn;
        return which == "again" ? *run.overLayer->againBtn : *run.overLayer->mainBtn;
    }
    // Flattens the panel events to "op name" in trace order, such as "remove PauseLayer". It
    // covers everything since the trace was last cleared, so a test that wants only later events
    // clears it first.
    std::vector<std::string> panelEvents() const {
        std::vector<std::string> out;
        for (const auto& e : trace.of("panel"))
            out.push_back(e["op"].get<std::string>() + " " + e["name"].get<std::string>());
        return out;
    }
};

TEST_F(PanelTest, TheResultPanelShowsTheScoreAndTheBestAndRaisesTheBest) {
    struct Case {
        int score;
        int64_t stored;  // -1: no best stored yet
        std::string shownScore, shownBest;
        std::vector<std::string> writes;
    };
    // The writes column holds only what the panel writes, not the best that the session was
    // started with. An equal score writes nothing, and neither does a 0 with no best stored.
    const Case cases[] = {
        {7, 5, "7", "7", {"highScore=7"}},
        {3, 5, "3", "5", {}},
        {5, 5, "5", "5", {}},
        {0, -1, "0", "0", {}},
        {4, -1, "4", "4", {"highScore=4"}},
        // A stored best beyond the int range shows as it is stored.
        {4, 3000000000, "4", "3000000000", {}},
        {4, INT64_MAX, "4", "9223372036854775807", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        SetUp();
        // The arguments are music on, effects on and the stored best, where -1 leaves none stored.
        startSession(true, true, c.stored);
        auto run = runWithPanel("over", c.score);
        ASSERT_NE(run->overLayer, nullptr);
        EXPECT_EQ(run->overLayer->scoreLabel->getString(), c.shownScore);
        EXPECT_EQ(run->overLayer->highLabel->getString(), c.shownBest);
        EXPECT_EQ(prefWrites(), c.writes);
        // The best left in the store is the larger of score and stored best, with -1 counted as 0:
        // 7 over 5 gives 7, and 0 over -1 gives 0. The comparison is made in int64_t because
        // 3000000000 does not fit a 32-bit int.
        EXPECT_EQ(engine::PreferenceStore::get().getInt("highScore", 0),
                  std::max<int64_t>(c.score, std::max<int64_t>(c.stored, 0)));
        TearDown();
    }
}

TEST_F(PanelTest, TheResultPanelIsBuiltInOrderAndItsNumbersGrowToTheRight) {
    startSession();
    auto run = runWithPanel("over", 8);
    auto& over = *run->overLayer;
    EXPECT_EQ(over.getPosition(), (engine::Vec2{0, 0}));
    const auto& children = over.getChildren();
    // The first run beats no stored best: its mark comes last, over the rest.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children[0], over.background);
    EXPECT_EQ(children[1], over.scoreLabel);
    EXPECT_EQ(children[2], over.highLabel);
    EXPECT_EQ(children[3], over.againBtn);
    EXPECT_EQ(children[4], over.mainBtn);
    EXPECT_EQ(children[5], over.newBestBadge);
    EXPECT_DOUBLE_EQ(over.scoreLabel->getScale(), 1.4);
    EXPECT_DOUBLE_EQ(over.highLabel->getScale(), 1.0);
    // Top to bottom: score, best, play again, title.
    EXPECT_GT(over.scoreLabel->getPositionY(), over.highLabel->getPositionY());
    EXPECT_GT(over.highLabel->getPositionY(), over.againBtn->getPositionY());
    EXPECT_GT(over.againBtn->getPositionY(), over.mainBtn->getPositionY());
    // Going from "8" to "12345" widens the label. Its left edge holds still only if it is anchored
    // on the left; a centred label would spread both ways.
    double left = over.scoreLabel->getWorldBox().minX();
    over.scoreLabel->setString("12345");
    EXPECT_DOUBLE_EQ(over.scoreLabel->getWorldBox().minX(), left);
}

// A run that beats the stored best gets a mark by the best score; one that does not
// (equal included) gets none, and the rest of the panel stands exactly where it stood.
TEST_F(PanelTest, ANewBestIsMarkedBesideTheBestScoreAndNothingElseMoves) {
    struct Case {
        const char* name;
        int score;
        int64_t stored;
        bool marked;
    };
    const Case cases[] = {{"beaten", 7, 5, true},
                          {"first", 12345, -1, true},
                          {"equalled", 7, 7, false},
                          {"short", 3, 7, false},
                          {"nothing", 0, -1, false}};
    // Keyed by the two numbers on show, as "score/best". The boxes leave out the mark, so a marked
    // and an unmarked panel can be compared.
    std::map<std::string, std::vector<engine::Rect>> boxesByBest;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startSession(true, true, c.stored);
        auto run = runWithPanel("over", c.score);
        auto& over = *run->overLayer;
        // Has to be an ASSERT: the marked cases dereference the mark further down.
        ASSERT_EQ(over.newBestBadge != nullptr, c.marked);
        std::vector<engine::Rect> boxes;
        for (const auto& child : over.getChildren()) {
            if (child != over.newBestBadge) boxes.push_back(child->getWorldBox());
        }
        // Panels showing the same numbers are laid out the same, marked or not.
        auto [it, first] = boxesByBest.emplace(
            over.scoreLabel->getString() + "/" + over.highLabel->getString(), boxes);
        // emplace keeps the entry already there, so "beaten" stores its boxes under "7/7" and
        // "equalled" is held against them.
        if (!first) {
            EXPECT_EQ(it->second, boxes);
        }
        if (c.marked) {
            // On the best score's row, inside the panel, clear of the numbers and buttons.
            const engine::Rect badge = over.newBestBadge->getWorldBox();
            const engine::Rect high = over.highLabel->getWorldBox();
            const engine::Rect panel = over.background->getWorldBox();
            // Two spans overlap when each begins before the other ends; this pair of checks asks
            // only for a shared row, not for equal centres.
            EXPECT_LT(badge.minY(), high.maxY());
            EXPECT_GT(badge.maxY(), high.minY());
            EXPECT_GT(badge.minX(), panel.minX() + 20);
            EXPECT_LT(badge.maxX(), panel.maxX() - 20);
            for (const auto& other : over.getChildren()) {
                // The mark lies on the background, so that overlap is expected and left out.
                if (other == over.newBestBadge || other == over.background) continue;
                EXPECT_FALSE(badge.intersects(other->getWorldBox())) << other->className();
            }
            EXPECT_TRUE(over.newBestBadge->isVisible());
        }
        // The three sizes are the design area whole, at three quarters and at half, all of one
        // shape. The drawing comes before TearDown, while the panel is still up.
        for (const auto& [w, h] : {std::pair{1136, 640}, {852, 480}, {568, 320}})
            pixeltest::Canvas(std::string("result-panel-") + c.name + "-" + std::to_string(w), w,
                              h);
        TearDown();
    }
    // "beaten" and "equalled" both show 7 over 7.
    EXPECT_EQ(boxesByBest.size(), 4u);
}

TEST_F(PanelTest, PausingStoresABetterScoreAtOnceEvenWhenTheRunIsLeft) {
    startSession(true, true, 4);
    auto run = show<GameScene>();
    game::runState().scoreNumber = 9;
    // Drops what starting the session and the scene traced, so that the writes below come from the
    // press alone.
    trace.events.clear();
    click(*run->pauseBtn);
    // Checked before the clock moves: the write belongs to the press and does not wait for the
    // slide-in.
    EXPECT_EQ(prefWrites(), std::vector<std::string>{"highScore=9"});
    advance(0.3);
    click(*run->pauseLayer->mainBtn);
    advance(0.3);
    ASSERT_NE(running<MainScene>(), nullptr);
    EXPECT_EQ(engine::PreferenceStore::get().getInt("highScore", 0), 9);
    EXPECT_EQ(running<MainScene>()->highScore, 9);
}

TEST_F(PanelTest, PausingWithoutABetterScoreWritesNothing) {
    startSession(true, true, 6);
    // An equal score is the edge case here: 6 against a stored 6 is not better.
    auto run = runWithPanel("pause", 6);
    EXPECT_NE(run->pauseLayer, nullptr);
    EXPECT_EQ(prefWrites(), std::vector<std::string>{});
}

TEST_F(PanelTest, ThePausePanelIsBuiltInOrder) {
    // Music off and effects on, so that the two switches must show different pictures: _1 for on,
    // _2 for off.
    startSession(false, true);
    auto run = runWithPanel("pause", 0);
    auto& pause = *run->pauseLayer;
    const auto& children = pause.getChildren();
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[0], pause.background);
    EXPECT_EQ(children[1], pause.againBtn);
    EXPECT_EQ(children[2], pause.mainBtn);
    EXPECT_EQ(children[3], pause.effectBtn);
    EXPECT_EQ(children[4], pause.musicBtn);
    EXPECT_EQ(pause.effectBtn->image(), "pauseui/effectBtn_1.png");
    EXPECT_EQ(pause.musicBtn->image(), "pauseui/musicBtn_2.png");
    // Resume at the top, the switches side by side in the middle (effects left), title last.
    EXPECT_GT(pause.againBtn->getPositionY(), pause.effectBtn->getPositionY());
    EXPECT_EQ(pause.effectBtn->getPositionY(), pause.musicBtn->getPositionY());
    EXPECT_LT(pause.effectBtn->getPositionX(), pause.musicBtn->getPositionX());
    EXPECT_GT(pause.effectBtn->getPositionY(), pause.mainBtn->getPositionY());
}

TEST_F(PanelTest, ResumingWaitsForThePanelToLeave) {
    startSession();
    auto run = runWithPanel("pause", 0);
    // A pointer of the test's own keeps the panel alive after the run lets go of it, so its parent
    // can still be checked at the end.
    auto panel = run->pauseLayer;
    double x0 = game::runState().nowX;
    trace.events.clear();
    click(*panel->againBtn);
    advance(0.15);
    // Half of the 0.3 s slide has passed, and the panel is half of the 1136 px width to the right.
    EXPECT_NEAR(panel->getPositionX(), 568, 1e-6);
    // Brings the slide to 0.299999 s, one microsecond short of its end, where nothing may have
    // been released yet. The next microsecond completes it.
    advance(0.149999);
    EXPECT_FALSE(game::runState().gameRun);
    EXPECT_NE(run->colorLayer, nullptr);
    EXPECT_NE(run->pauseLayer, nullptr);
    advance(0.000001);
    EXPECT_TRUE(game::runState().gameRun);
    EXPECT_EQ(run->colorLayer, nullptr);
    EXPECT_EQ(run->pauseLayer, nullptr);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(panelEvents(), (std::vector<std::string>{"remove colorLayer", "remove PauseLayer"}));
    // The run is going again but no tick has moved it yet; the distance grows only with the time
    // that follows.
    EXPECT_EQ(game::runState().nowX, x0);
    advance(0.16);
    EXPECT_GT(game::runState().nowX, x0);
    EXPECT_EQ(running<GameScene>(), run.get());
}

TEST_F(PanelTest, TheTitleButtonStartsTheTitleTrackAtItsPress) {
    for (const char* kind : {"pause", "over"}) {
        for (bool musicOn : {true, false}) {
            SCOPED_TRACE(std::string(kind) + (musicOn ? " music on" : " music off"));
            SetUp();
            startSession(musicOn);
            auto run = runWithPanel(kind, 0);
            // Taking the audio also empties it, so each later call returns only the sounds made
            // since the one before.
            takeAudio();
            // Pressed without a release, to show that the track starts on the press. The slide-out
            // is timed from the release, and the title follows 0.3 s after that.
            press(button(*run, kind, "main"));
            std::vector<std::string> expected{"playEffect music/click.mp3"};
            if (musicOn) expected.push_back("playMusic music/main.mp3");
            EXPECT_EQ(takeAudio(), expected);
            release();
            advance(0.299999);
            EXPECT_EQ(running<GameScene>(), run.get());
            advance(0.000001);
            EXPECT_NE(running<MainScene>(), nullptr);
            // The title must not start its track a second time when it appears.
            EXPECT_EQ(takeAudio(), std::vector<std::string>{});
            TearDown();
        }
    }
}

TEST_F(PanelTest, PlayAgainKeepsTheRunTrackGoing) {
    startSession();
    auto run = runWithPanel("over", 3);
    takeAudio();
    click(*run->overLayer->againBtn);
    EXPECT_EQ(takeAudio(), std::vector<std::string>{"playEffect music/click.mp3"});
    advance(0.3);
    auto* next = running<GameScene>();
    ASSERT_NE(next, nullptr);
    // The old run is still held by the test, so its address cannot have been reused and a
    // different pointer means a different scene.
    EXPECT_NE(next, run.get());
    EXPECT_EQ(game::runState().scoreNumber, 0);
    advance(1);
    EXPECT_EQ(takeAudio(), std::vector<std::string>{});
}

TEST_F(PanelTest, ThePauseSwitchesClickAndTurnMusicOnWithTheRunTrackWhileHalted) {
    startSession(false, true);
    auto run = runWithPanel("pause", 0);
    auto& pause = *run->pauseLayer;
    takeAudio();
    click(*pause.musicBtn);
    EXPECT_EQ(takeAudio(),
              (std::vector<std::string>{"playEffect music/click.mp3", "playMusic music/back.mp3"}));
    EXPECT_FALSE(game::runState().gameRun);
    EXPECT_EQ(pause.musicBtn->image(), "pauseui/musicBtn_1.png");
    click(*pause.musicBtn);
    EXPECT_EQ(takeAudio(), (std::vector<std::string>{"playEffect music/click.mp3", "pauseMusic"}));
    // The click follows the setting as it was before the press: switching effects off is still
    // heard, switching them on is silent.
    click(*pause.effectBtn);
    EXPECT_EQ(takeAudio(), std::vector<std::string>{"playEffect music/click.mp3"});
    EXPECT_FALSE(game::IsOnEffect);
    click(*pause.effectBtn);
    EXPECT_EQ(takeAudio(), std::vector<std::string>{});
    EXPECT_TRUE(game::IsOnEffect);
    EXPECT_EQ(prefWrites(), (std::vector<std::string>{"IsOnMusic=true", "IsOnMusic=false",
                                                      "IsOnEffect=false", "IsOnEffect=true"}));
}

// A second button released during the slide-out starts a second slide-out, but the first
// follow-up removes the panel, and the second one with it.
TEST_F(PanelTest, OnlyTheFirstFollowUpOfTwoSlideOutsHappens) {
    struct Case {
        const char* kind;
        const char* first;
        const char* second;
        const char* sceneAfter;  // "same run", "new run" or "title"
    };
    const Case cases[] = {
        {"pause", "again", "main", "same run"},
        {"pause", "main", "again", "title"},
        {"over", "again", "main", "new run"},
        {"over", "main", "again", "title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.first + " then " + c.second);
        SetUp();
        startSession();
        auto run = runWithPanel(c.kind, 2);
        click(button(*run, c.kind, c.first), 1);
        // The second button is pressed 0.1 s into the first slide-out, so its own follow-up would
        // fall due at 0.4 s.
        advance(0.1);
        takeAudio();
        click(button(*run, c.kind, c.second), 2);
        // The second press still has its own effects.
        auto audio = takeAudio();
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(audio[0], "playEffect music/click.mp3");
        // With music on, the title button adds the title track to its click, while the other
        // button has the click alone.
        EXPECT_EQ(audio.size(), std::string(c.second) == "main" ? 2u : 1u);
        // Reaches 0.3 s, when the first follow-up happens. The trace is then cleared and a further
        // second runs well past 0.4 s, so anything the second follow-up did to a panel would be
        // listed.
        advance(0.2);
        trace.events.clear();
        advance(1);
        EXPECT_EQ(panelEvents(), std::vector<std::string>{});
        // The order of the checks matters: the same run is also a running GameScene, so it has to
        // be ruled out before "new run".
        std::string scene = running<MainScene>()                ? "title"
                            : running<GameScene>() == run.get() ? "same run"
                            : running<GameScene>()              ? "new run"
                                                                : "none";
        EXPECT_EQ(scene, c.sceneAfter);
        if (scene == "same run") {
            EXPECT_TRUE(game::runState().gameRun);
            EXPECT_EQ(run->pauseLayer, nullptr);
            EXPECT_EQ(run->colorLayer, nullptr);
        }
        TearDown();
    }
}

// A failure inside a periodic update of a run is written out on every tick in which it
// recurs, and the run goes on.
TEST_F(PanelTest, AFailingUpdateIsReportedEveryTickWhileTheRunGoesOn) {
    startSession();
    auto run = show<GameScene>();
    auto faulty = engine::Node::create<engine::Node>();
    run->addChild(faulty);
    // The failing update shares the run's 0.016 s beat, so ten ticks give ten failures.
    faulty->schedule([] { throw std::runtime_error("faulty update"); }, 0.016);
    console.lines.clear();
    advance(0.016 * 10);
    EXPECT_EQ(std::count(console.lines.begin(), console.lines.end(), "game error: faulty update\n"),
              10);
    // Ten ticks carry the run 48 on; a tick lost to the exception would leave it short.
    EXPECT_NEAR(game::runState().nowX, 48, 1e-9);
    EXPECT_TRUE(game::runState().gameRun);
}

}  // namespace

namespace {

// A 2:1 screen shows 568 px of height and a 4:3 one 852: both panels stay whole on screen,
// in the middle of what is visible, and their buttons keep their places on the panel.
// The run's score is not shown over a panel (it would stand out above the ribbon); it is
// back once the pause panel has slid out and the run goes on.
TEST_F(PanelTest, TheRunsScoreIsHiddenWhileAPanelIsUp) {
    for (const std::string kind : {"pause", "over"}) {
        SCOPED_TRACE(kind);
        SetUp();
        startSession();
        auto run = show<GameScene>();
        EXPECT_TRUE(run->scoreLabel->isVisible());
        // Shows a second run scene in place of the first, which served only to check that the
        // score is visible without a panel.
        run = runWithPanel(kind, 4);
        EXPECT_FALSE(run->scoreLabel->isVisible());
        if (kind == "pause") {
            click(*run->pauseLayer->againBtn);
            // At 0.2 s of the 0.3 s slide the run is still halted, so the score stays hidden until
            // the last 0.1 s has passed.
            advance(0.2);
            EXPECT_FALSE(run->scoreLabel->isVisible()) << "while the panel slides out";
            advance(0.1);
            EXPECT_TRUE(run->scoreLabel->isVisible());
            EXPECT_TRUE(game::runState().gameRun);
        }
        TearDown();
    }
}

TEST_F(PanelTest, PanelsStayWholeOnFlatAndTallScreens) {
    for (double visibleHeight : {568.0, 640.0, 852.0}) {
        for (const std::string kind : {"pause", "over"}) {
            SCOPED_TRACE(kind + " at " + std::to_string(visibleHeight));
            SetUp();
            // Set before the session and the scene exist, so the panel is laid out for this height
            // from the start instead of being moved to it.
            engine::Director::get().setVisibleSize({1136, visibleHeight});
            startSession();
            auto run = runWithPanel(kind, 3);
            engine::Node& panel = kind == "pause" ? static_cast<engine::Node&>(*run->pauseLayer)
                                                  : static_cast<engine::Node&>(*run->overLayer);
            for (const auto& child : panel.getChildren()) {
                engine::Rect box = child->getWorldBox();
                EXPECT_GE(box.minY(), 0);
                EXPECT_LE(box.maxY(), visibleHeight);
            }
            engine::Rect background = kind == "pause" ? run->pauseLayer->background->getWorldBox()
                                                      : run->overLayer->background->getWorldBox();
            // The centre of the picture is compared, not its edge: at 852 it must stand at 426, at
            // 568 at 284.
            EXPECT_DOUBLE_EQ(background.y + background.height / 2, visibleHeight / 2);
            TearDown();
        }
    }
}

}  // namespace
