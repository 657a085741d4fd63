// The run scene: the backdrop bands, taps and the jump rule, the pause button, the panels
// when the run stops, and the trace of every tick.
#include "engine/platform/Script.h"
#include "gameScene/ImageButton.h"
#include "gameScene/OverLayer.h"
#include "gameScene/PauseLayer.h"
#include "tests/scene/RunSceneFixture.h"

namespace {

using runtest::RunSceneTest;
using GameSceneTest = RunSceneTest;

// A point clear of the pause button, so a tap here goes through to the run and reaches the jump
// rule.
constexpr double tapX = 700, tapY = 320;

TEST_F(GameSceneTest, BackdropBandsStartOneScreenApartInDrawingOrder) {
    std::vector<const engine::Node*> order;
    for (const auto& c : scene->getChildren()) order.push_back(c.get());
    // The static backdrop at index 0 plus the eight expected nodes make nine; fewer would let
    // order[i + 1] read past the end below.
    ASSERT_GE(order.size(), 9u);
    const engine::Node* expected[] = {
        scene->cloud1.get(), scene->cloud2.get(), scene->back1.get(),     scene->back2.get(),
        scene->back21.get(), scene->back22.get(), scene->gameLayer.get(), scene->scoreLabel.get()};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(order[i + 1], expected[i]) << i;
    EXPECT_EQ(order[0]->getPosition(), (engine::Vec2{568, 320}));  // the static backdrop
    // Each pair starts centred at 568 and 1704, one 1136 px screen width apart, so the second tile
    // begins just where the first ends.
    const std::pair<engine::Sprite*, double> start[] = {
        {scene->cloud1.get(), 568}, {scene->cloud2.get(), 1704}, {scene->back1.get(), 568},
        {scene->back2.get(), 1704}, {scene->back21.get(), 568},  {scene->back22.get(), 1704}};
    for (const auto& [tile, x] : start) EXPECT_EQ(tile->getPosition(), (engine::Vec2{x, 320}));
    EXPECT_EQ(scene->pauseBtn->getLocalZOrder(), 2);
    EXPECT_EQ(scene->scoreLabel->getString(), "0");
    EXPECT_EQ(scene->scoreLabel->getAnchorPoint(), (engine::Vec2{0, 0.5}));
    EXPECT_EQ(scene->scoreLabel->getPositionX(), 568);
    EXPECT_EQ(scene->scoreLabel->getScale(), 1.5);
}

// A tile wraps once it has gone a full 1136 px to the left. The near band moves 1.92 px a tick:
// 1136 / 1.92 is 591.7, so tick 592, by which time both tiles have gone 1136.64 px. The partner
// then stands at 567.36 while the wrapped tile is put at exactly 1704, which leaves 1136.64 px
// between them. The far band at 1.2 px and the clouds at 0.96 px follow the same sum.
TEST_F(GameSceneTest, EachBandWrapsFirstAtItsOwnTickToExactly1704) {
    struct Band {
        const char* name;
        engine::Sprite* tile;
        engine::Sprite* partner;
        int wrapTick;
        double ahead;  // px from the partner to the wrapped tile
    };
    const Band bands[] = {{"near", scene->back21.get(), scene->back22.get(), 592, 1136.64},
                          {"far", scene->back1.get(), scene->back2.get(), 947, 1136.4},
                          {"clouds", scene->cloud1.get(), scene->cloud2.get(), 1184, 1136.64}};
    // Zero means not wrapped yet, which is unambiguous because ticks count from 1; only the first
    // wrap of each band is recorded.
    std::vector<int> wrapped(std::size(bands), 0);
    for (int tick = 1; tick <= 1184; ++tick) {
        // New pairs keep spawning as the runner travels, so they are cleared before every tick; a
        // belt or spike could otherwise hold or end the run before tick 1184.
        clearObstacles();
        ticks(1);
        for (size_t i = 0; i < std::size(bands); ++i) {
            // The exact comparison is deliberate: the tile starts at 568 and only moves left, so
            // it can stand at 1704 only if the wrap put it there, without the overshoot.
            if (wrapped[i] == 0 && bands[i].tile->getPositionX() == 1704) {
                wrapped[i] = tick;
                EXPECT_NEAR(1704 - bands[i].partner->getPositionX(), bands[i].ahead, 1e-6)
                    << bands[i].name;
            }
        }
    }
    for (size_t i = 0; i < std::size(bands); ++i)
        EXPECT_EQ(wrapped[i], bands[i].wrapTick) << bands[i].name;
}

// The belt's push is not handed on to the backdrop: 1.92 px is the same step the near band takes
// while the runner is on bare ground.
TEST_F(GameSceneTest, BandsKeepTheRunnersPaceOnBelts) {
    makeKind(*game::runState().beltThings[0], true);
    // The belt's box starts at 860 and the runner's reaches 20 px ahead of its x, so contact comes
    // near x 840: 390 px from the start, or 82 ticks at 4.8 px.
    ticks(100);  // on the fast belt by now
    ASSERT_TRUE(hero().isOnBelt);
    double near = scene->back21->getPositionX();
    ticks(1);
    EXPECT_NEAR(near - scene->back21->getPositionX(), 1.92, 1e-9);
}

TEST_F(GameSceneTest, TapOnTheGroundJumps) {
    ticks(3);
    tap(tapX, tapY);
    EXPECT_EQ(hero().state, game::Hero::State::jump);
    EXPECT_FALSE(hero().canJump);
    // Still the full take-off speed, because the tap lets no tick pass; the first tick would take
    // 17.6 off it.
    EXPECT_EQ(hero().speedY, 450);
}

TEST_F(GameSceneTest, SpaceKeyTapsLikeAFinger) {
    ticks(3);
    auto& d = engine::Director::get();
    d.postKey(d.now(), engine::Key::Space, engine::KeyPhase::Pressed);
    d.postKey(d.now(), engine::Key::Space, engine::KeyPhase::Released);
    // Delivers the queued keys without moving time on, so the jump is seen before any motion step.
    advance(0);
    EXPECT_EQ(hero().state, game::Hero::State::jump);
    // A jump from the ground lands on its 51st step, so 60 ticks bring the runner down with a
    // margin.
    ticks(60);
    EXPECT_TRUE(hero().canJump);
    // The runner stands on the ground and could jump, so staying in the run state shows that this
    // key is not taken for a tap.
    d.postKey(d.now(), engine::Key::Back, engine::KeyPhase::Pressed);
    advance(0);
    EXPECT_EQ(hero().state, game::Hero::State::run);
}

TEST_F(GameSceneTest, TwoFingersTogetherGiveOneJumpAndLeaveTheGestureUnclaimed) {
    ticks(3);
    auto& d = engine::Director::get();
    // Both points travel in one event and are handled in turn, so the first has already started
    // the jump when the second is looked at.
    d.postTouches(d.now(), engine::TouchPhase::Began, {{1, {700, 320}}, {2, {900, 300}}});
    advance(0);
    EXPECT_EQ(hero().state, game::Hero::State::jump);
    ticks(1);
    EXPECT_NEAR(hero().speedY, 450 - 17.6, 1e-9);
    // The second point found the runner in the air: the event was not claimed, so a third
    // finger after the landing is shut out while the two stay down.
    ticks(55);
    ASSERT_TRUE(hero().canJump);
    touchDown(3, tapX, tapY);
    EXPECT_EQ(hero().state, game::Hero::State::run);
    // Lifting every finger, the refused third one included, ends the gesture; only then can the
    // next tap be heard.
    d.postTouches(d.now(), engine::TouchPhase::Ended,
                  {{1, {700, 320}}, {2, {900, 300}}, {3, {tapX, tapY}}});
    advance(0);
    tap(tapX, tapY);
    EXPECT_EQ(hero().state, game::Hero::State::jump);
}

TEST_F(GameSceneTest, TapInTheAirShutsTheLayerOutUntilEveryFingerIsUp) {
    tap(tapX, tapY);
    // Ten steps into a jump of 51, the runner is well off the ground.
    ticks(10);
    touchDown(1, tapX, tapY);  // in the air: not claimed
    ticks(50);
    ASSERT_TRUE(hero().canJump);
    touchDown(2, tapX, tapY);  // landed, but the gesture is still shut out
    EXPECT_EQ(hero().state, game::Hero::State::run);
    // Lifting only this finger would not be enough: finger 1 still holds the shut-out gesture
    // open.
    touchUp(2, tapX, tapY);
    touchUp(1, tapX, tapY);
    touchDown(3, tapX, tapY);  // a new gesture
    EXPECT_EQ(hero().state, game::Hero::State::jump);
    touchUp(3, tapX, tapY);
}

TEST_F(GameSceneTest, TapsChangeNothingWhilePausedDyingOrOver) {
    enum class Stop { paused, dying, over };
    const std::pair<const char*, Stop> cases[] = {
        {"paused", Stop::paused}, {"dying", Stop::dying}, {"over", Stop::over}};
    for (const auto& [name, stop] : cases) {
        // The framework sets the fixture up once per test, so each case rebuilds it by hand to
        // start from a fresh run, not from the one the last case stopped.
        TearDown();
        SetUp();
        ticks(5);
        if (stop == Stop::paused) {
            scene->gamePause();
        } else {
            hero().died();
            // The result panel comes 0.9 s after the death, so one second carries the run from
            // dying to over.
            if (stop == Stop::over) advance(1);
        }
        ASSERT_FALSE(game::runState().gameRun) << name;
        // Taken after the stop and compared after the tap and three ticks, so it catches both a
        // jump and any motion that goes on while stopped.
        double x = hero().x, speedY = hero().speedY;
        tap(tapX, tapY);
        ticks(3);
        EXPECT_EQ(hero().state, game::Hero::State::run) << name;
        EXPECT_TRUE(hero().canJump) << name;
        EXPECT_EQ(hero().speedY, speedY) << name;
        EXPECT_EQ(hero().x, x) << name;
    }
}

TEST_F(GameSceneTest, PauseButtonClicksAtThePressAndPausesAtTheRelease) {
    ticks(5);
    engine::Vec2 btn = scene->pauseBtn->getPosition();
    // Counted beforehand so that the checks below measure only the sounds the presses add.
    size_t audioBefore = trace->of("audio").size();
    touchDown(1, btn.x, btn.y);
    EXPECT_EQ(scene->pauseBtn->getScale(), 1.1);
    auto audio = trace->of("audio");
    ASSERT_EQ(audio.size(), audioBefore + 1);
    EXPECT_EQ(audio.back()["file"], "music/click.mp3");
    EXPECT_TRUE(game::runState().gameRun);
    EXPECT_EQ(hero().state,
              game::Hero::State::run);  // the button claimed the touch: no jump behind it

    touchUp(1, 900, 300);  // lifted away from the button: still a release
    EXPECT_EQ(scene->pauseBtn->getScale(), 1);
    EXPECT_FALSE(game::runState().gameRun);
    ASSERT_TRUE(scene->colorLayer);
    EXPECT_EQ(scene->colorLayer->getColor(), (engine::Color4B{0, 0, 0, 128}));
    EXPECT_EQ(scene->colorLayer->getLocalZOrder(), 10);
    ASSERT_TRUE(scene->pauseLayer);
    EXPECT_EQ(scene->pauseLayer->getLocalZOrder(), 10);
    EXPECT_EQ(scene->pauseLayer->getAnchorPoint(), (engine::Vec2{0, 0}));
    EXPECT_EQ(scene->pauseLayer->getPosition(), (engine::Vec2{-1136, 0}));
    EXPECT_EQ(scene->pauseLayer->gameScene, scene.get());
    // The dimming layer and the panel share z order 10, so their order among the children decides
    // which is drawn on top: the dimming must come first or it would cover the panel.
    const auto& kids = scene->getChildren();
    EXPECT_LT(std::find(kids.begin(), kids.end(), scene->colorLayer) - kids.begin(),
              std::find(kids.begin(), kids.end(), scene->pauseLayer) - kids.begin());

    auto panels = trace->of("panel");
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]["name"], "colorLayer");
    EXPECT_EQ(panels[0]["op"], "add");
    EXPECT_EQ(panels[1]["name"], "PauseLayer");
    EXPECT_EQ(panels[1]["op"], "add");

    // Half of the 0.3 s slide: from -1136 to 0 the midpoint is -568, as for motion at an even
    // speed.
    advance(0.15);
    engine::Director::get().clock().bringContinuous();
    EXPECT_NEAR(scene->pauseLayer->getPositionX(), -568, 1e-6);
    advance(0.15);
    EXPECT_NEAR(scene->pauseLayer->getPositionX(), 0, 1e-9);
    EXPECT_EQ(scene->pauseLayer->getPositionY(), 0);

    // Pressed again under the panel: it still clicks, but stacks no second panel.
    touchDown(2, btn.x, btn.y);
    touchUp(2, btn.x, btn.y);
    // One click for each of the two presses, although the second opened nothing.
    EXPECT_EQ(trace->of("audio").size(), audioBefore + 2);
    EXPECT_EQ(countOf(*scene, "ColorLayer"), 1);
    EXPECT_EQ(countOf(*scene, "PauseLayer"), 1);
    EXPECT_EQ(trace->of("panel").size(), 2u);
}

// A cancel is not a release: the pause that a lifted finger triggers does not happen, and the
// button keeps its pressed scale of 1.1.
TEST_F(GameSceneTest, PressCancelledByThePlatformLeavesTheButtonUpAndTheRunOn) {
    engine::Vec2 btn = scene->pauseBtn->getPosition();
    touchDown(1, btn.x, btn.y);
    auto& d = engine::Director::get();
    d.postTouches(d.now(), engine::TouchPhase::Cancelled, {{1, btn}});
    advance(0);
    EXPECT_EQ(scene->pauseBtn->getScale(), 1.1);
    EXPECT_TRUE(game::runState().gameRun);
    EXPECT_FALSE(scene->pauseLayer);
}

TEST_F(GameSceneTest, FastBeltCarriesTheRunnerIntoTheSpikeAndTheResultComesAfterTheSplash) {
    testsupport::ConsoleCapture console;
    makeKind(*game::runState().beltThings[0], true);
    // The limit of 10 s of simulated time keeps a run that never ends from looping forever; the
    // count of deaths below then fails instead.
    while (game::runState().gameRun && engine::Director::get().now() < engine::toMicros(10))
        ticks(1);
    auto died = trace->of("died");
    ASSERT_EQ(died.size(), 1u);
    EXPECT_TRUE(console.contains("spine collide"));
    EXPECT_EQ(died[0]["y"], 190);
    // Contact on the ground while carried: x + 20 reaches the spike's box at 1205.
    EXPECT_GE(died[0]["x"].get<double>(), 1185);
    // Contact is checked once a step, so the runner can be past 1185 by less than one carried
    // step, which is 7.2 px against 4.8 on the ground.
    EXPECT_LT(died[0]["x"].get<double>(), 1185 + 7.2);
    EXPECT_FALSE(scene->overLayer);
    EXPECT_FALSE(scene->colorLayer);  // the backdrop stands still, not yet dimmed
    double cloud = scene->cloud1->getPositionX();
    // Stops one millisecond short of the 0.9 s delay, so the two checks around it pin the moment
    // the panel appears.
    advance(0.9 - 0.001);
    EXPECT_FALSE(scene->overLayer);
    EXPECT_EQ(scene->cloud1->getPositionX(), cloud);
    advance(0.001);
    ASSERT_TRUE(scene->overLayer);
    ASSERT_TRUE(scene->colorLayer);
    EXPECT_EQ(scene->overLayer->getPosition(), (engine::Vec2{-1136, 0}));
    auto panels = trace->of("panel");
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[1]["name"], "OverLayer");
    EXPECT_NEAR(panels[1]["t"].get<double>() - died[0]["t"].get<double>(), 0.9, 1e-9);
    advance(0.3);
    EXPECT_NEAR(scene->overLayer->getPositionX(), 0, 1e-9);
    EXPECT_EQ(scene->overLayer->getPositionY(), 0);
}

TEST_F(GameSceneTest, ClearingASpikeInTheAirScoresOnTheLabel) {
    // A copy of the list, so removing belts cannot disturb the loop. With the belts gone nothing
    // changes the runner's pace, and its x at take-off can be worked out exactly.
    auto belts = game::runState().beltThings;
    for (const auto& b : belts) b->remove();
    // 450 + 137 * 4.8 is 1107.6. The spike's box spans x 1205 to 1235 and its top is at 243; the
    // runner's box starts 5 px above its y, which is why y 238 is the height to clear.
    ticks(137);  // x 1107.6: above y 238 from 8 steps on, the spike's box is between
    tap(tapX, tapY);
    // Another 288 px takes the runner to 1395.6, past the first spike and down again, but short of
    // the second spike's box at 1585, so the score is exactly 1.
    ticks(60);
    EXPECT_TRUE(game::runState().gameRun);
    EXPECT_EQ(game::runState().scoreNumber, 1);
    EXPECT_TRUE(game::runState().spineThings[0]->isPass);
    EXPECT_EQ(scene->scoreLabel->getString(), "1");
}

TEST_F(GameSceneTest, TickTraceDescribesTheRunAfterEachCollisionStep) {
    ticks(1);
    auto ticksSeen = trace->of("tick");
    ASSERT_EQ(ticksSeen.size(), 1u);
    const auto& t = ticksSeen[0];
    EXPECT_EQ(t["t"], 0.016);
    EXPECT_EQ(t["n"], 1);
    EXPECT_NEAR(t["nowX"].get<double>(), 4.8, 1e-12);
    EXPECT_EQ(t["score"], 0);
    EXPECT_NEAR(t["itemMoveX"].get<double>(), 4.8, 1e-12);
    EXPECT_NEAR(t["groundMoveX"].get<double>(), 4.8, 1e-12);
    const auto& h = t["hero"];
    EXPECT_NEAR(h["x"].get<double>(), 454.8, 1e-12);
    EXPECT_EQ(h["y"], 190);
    // Gravity is taken off the speed even on the ground, while y is held at 190.
    EXPECT_NEAR(h["speedY"].get<double>(), -17.6, 1e-12);
    EXPECT_EQ(h["state"], "run");
    EXPECT_EQ(h["canJump"], true);
    EXPECT_EQ(h["isOnBelt"], false);
    EXPECT_TRUE(h["belt"].is_null());
    double w = hero().getContentSize().width;
    ASSERT_EQ(h["rect"].size(), 4u);
    // The collision box is smaller than the picture: 40 by 60, set in 45 px from the picture's
    // left edge, with its bottom 5 px above the runner's y of 190.
    EXPECT_NEAR(h["rect"][0].get<double>(), 454.8 - w / 2 + 45, 1e-9);
    EXPECT_EQ(h["rect"][1], 195);
    EXPECT_EQ(h["rect"][2], 40);
    EXPECT_EQ(h["rect"][3], 60);
    ASSERT_EQ(t["belts"].size(), 2u);
    EXPECT_EQ(t["belts"][0]["x"], 1020);
    EXPECT_EQ(t["belts"][0]["y"], 188);
    EXPECT_EQ(t["belts"][0]["dir"], game::runState().beltThings[0]->dir);
    // The belt's box is 400 by 40 and is shifted 40 px to the right of its x: 1400 - 200 + 40 is
    // 1240. In height it is centred, 188 - 20 being 168.
    EXPECT_EQ(t["belts"][1]["rect"], nlohmann::json::array({1400 - 200 + 40, 168, 400, 40}));
    ASSERT_EQ(t["spines"].size(), 2u);
    // The x here is the spike's own field, 200 past its belt's 1020, and not the node position,
    // which is 10 px less. The box runs from 15 px left of that x and 30 px below its y.
    EXPECT_EQ(t["spines"][0],
              nlohmann::json(
                  {{"x", 1220}, {"y", 218}, {"isPass", false}, {"rect", {1205, 188, 30, 55}}}));
    EXPECT_EQ(t["ground"], nlohmann::json::array({568, 1704}));
    // The bands move in the scene's own update, which comes after the runner's in a tick.
    EXPECT_EQ(
        t["bands"],
        nlohmann::json({{"cloud", {568, 1704}}, {"far", {568, 1704}}, {"near", {568, 1704}}}));
    EXPECT_EQ(t["label"], "0");
    ticks(1);
    // The second tick's record shows the bands after one step only, since each record is written
    // before the bands move in that tick.
    const nlohmann::json bands = trace->of("tick").back()["bands"];
    EXPECT_NEAR(bands["cloud"][0].get<double>(), 568 - 0.96, 1e-9);
    EXPECT_NEAR(bands["far"][1].get<double>(), 1704 - 1.2, 1e-9);
    EXPECT_NEAR(bands["near"][0].get<double>(), 568 - 1.92, 1e-9);

    // Belt contact shows in the trace, and the count goes on.
    makeKind(*game::runState().beltThings[0], true);
    // One tick, one more and these 98 make the 100 records expected below.
    ticks(98);
    ticksSeen = trace->of("tick");
    ASSERT_EQ(ticksSeen.size(), 100u);
    EXPECT_EQ(ticksSeen.back()["n"], 100);
    EXPECT_EQ(ticksSeen.back()["hero"]["isOnBelt"], true);
    // The belt the runner stands on is recorded by its x, which tells it from the other one at
    // 1400.
    EXPECT_EQ(ticksSeen.back()["hero"]["belt"], 1020);
}

TEST_F(GameSceneTest, TickCountStartsAgainInEveryRunAndSkipsTheLandingStep) {
    tap(tapX, tapY);
    ticks(51);
    // The 51st step lands, and the landing restarts the updates: its collision step never runs.
    EXPECT_EQ(scene->tickCount(), 50);
    // The landing costs one count and no more: 52 ticks have passed and 51 are counted.
    ticks(1);
    EXPECT_EQ(scene->tickCount(), 51);
    auto next = std::make_shared<gameScene::GameScene>();
    engine::Director::get().replaceScene(next);
    scene = next;
    ticks(1);
    EXPECT_EQ(trace->of("tick").back()["n"], 1);
}

// The app leaves during a run and comes back (script lines, as the headless runner sends
// them): the run holds still while away, and on return waits under the pause panel, as if
// the pause button had been pressed, until the player resumes.
TEST_F(GameSceneTest, ARunWaitsUnderThePausePanelWhenTheAppComesBack) {
    // Clears the way, so that only the app's leaving can stop this run.
    clearObstacles();
    ticks(5);
    // The script's times are on the director's clock, so they are set from the present moment:
    // away at 0.1 s from now and back at 2.1 s.
    const double t0 = engine::toSeconds(engine::Director::get().now());
    std::string error;
    auto script = engine::Script::parse(
        std::to_string(t0 + 0.1) + " background\n" + std::to_string(t0 + 2.1) + " foreground\n",
        "lifecycle.txt", error);
    ASSERT_TRUE(script) << error;
    script->schedule();
    advance(0.2);
    ASSERT_FALSE(game::runState().gameRun);
    EXPECT_FALSE(scene->pauseLayer);  // nothing is shown to nobody
    const double xAway = hero().getPositionX();
    const int ticksAway = scene->tickCount();
    advance(1.0);
    EXPECT_EQ(hero().getPositionX(), xAway);

    // 2.2 s have passed since the start time, just beyond the return at 2.1 s.
    advance(1.0);  // back
    ASSERT_TRUE(scene->pauseLayer);
    EXPECT_TRUE(scene->colorLayer);
    EXPECT_FALSE(game::runState().gameRun);
    auto panels = trace->of("panel");
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[1]["name"], "PauseLayer");
    // Being back is not enough to go on: with the panel up and the app in front, neither the
    // runner nor the tick count may move.
    advance(3.0);
    EXPECT_EQ(hero().getPositionX(), xAway);
    EXPECT_EQ(scene->tickCount(), ticksAway);

    // A second return with the panel already up stacks nothing.
    engine::Director::get().enterBackground();
    engine::Director::get().enterForeground();
    EXPECT_EQ(countOf(*scene, "PauseLayer"), 1);

    // The button's box is read only now, with the slide long over, so the tap lands where the
    // button has come to rest.
    const engine::Rect again = scene->pauseLayer->againBtn->getWorldBox();
    tap(again.x + again.width / 2, again.y + again.height / 2);
    advance(1.0);
    EXPECT_TRUE(game::runState().gameRun);
    EXPECT_GT(hero().getPositionX(), xAway);
    EXPECT_GT(scene->tickCount(), ticksAway);
}

// Leaving and coming back outside a run (dying, or on the result panel) opens no panel.
TEST_F(GameSceneTest, ComingBackOutsideARunOpensNoPausePanel) {
    scene->gameOver();
    engine::Director::get().enterBackground();
    engine::Director::get().enterForeground();
    EXPECT_FALSE(scene->pauseLayer);
    // The one dimming layer belongs to the result panel; a pause on return would have added a
    // second.
    EXPECT_EQ(countOf(*scene, "ColorLayer"), 1);
}

}  // namespace
