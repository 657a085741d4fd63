// The reserve hazards in a real run: the world layer's creation operations, the posts' clean-up,
// skull shots in the runner's collision step, the tick trace, the shot timer across runs, the
// script verb `spawn` and the demo mode.
#include "app/HazardMode.h"
#include "engine/core/Random.h"
#include "engine/platform/Script.h"
#include "game/Ball.h"
#include "game/Bullet.h"
#include "game/Item.h"
#include "game/Line.h"
#include "game/Monster.h"
#include "game/Spear.h"
#include "tests/game/HazardAssets.h"
#include "tests/scene/RunSceneFixture.h"

#include <cmath>
#include <numbers>

namespace {

// Runs the hazards in a full run scene. A test puts them into `world()` itself or lets the demo
// mode do it, moves time on with `ticks` or `runFree`, then reads `game::runState()`, the node
// tree and the trace. The shot timer and the demo switch are global, so SetUp brings them to zero
// and off before a test starts.
class HazardWorldTest : public runtest::RunSceneTest {
protected:
    void SetUp() override {
        RunSceneTest::SetUp();
        hazardtest::loadHazardAssets();
        // The timer is static and lasts as long as the process. Tests that count ticks to the
        // first shot need it at 0, or their result would depend on which test ran before.
        game::Monster::shootTime = 0;
        app::enableHazards(false);
    }
    void TearDown() override {
        app::enableHazards(false);
        // A listener may hold references to a test's local variables, which are gone by the time
        // TearDown runs. It is dropped before the base class takes the scene down, so that no
        // later tick can call it.
        gameScene::GameScene::setTickListener({});
        RunSceneTest::TearDown();
    }
    // A pursuer on level 3 of the world at its logical position.
    std::shared_ptr<game::Monster> addPursuer() {
        auto m = std::make_shared<game::Monster>(&world());
        // The node's position is separate from the logical `x` and `y`, so it is copied by hand
        // before the pursuer joins the world.
        m->setPosition(m->x, m->y);
        world().addChild(m, 3);
        return m;
    }
    // Runs `n` ticks with the belts and spikes taken away before each, so the runner runs free.
    void runFree(int n) {
        for (int i = 0; i < n; ++i) {
            // Clearing once before the loop would not cover belts and spikes that appear while the
            // ticks run.
            clearObstacles();
            ticks(1);
        }
    }
    // A seed whose first whole number in [lo, hi] is `value`.
    static uint64_t seedDrawing(int64_t lo, int64_t hi, int64_t value) {
        // There is no upper limit, so `value` must lie within [lo, hi] or the search never ends.
        // On return the generator has already used up the matching draw: the caller has to seed it
        // again with the result to get that draw.
        for (uint64_t s = 1;; ++s) {
            engine::Random::seed(s);
            if (engine::Random::uniformInt(lo, hi) == value) return s;
        }
    }
};

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

TEST_F(HazardWorldTest, CreateBallHangsBallRopeAndPost) {
    const auto& run = game::runState();
    // The offset is random, so twenty balls are made and each is checked against the geometry
    // worked out from its own offset.
    for (int i = 0; i < 20; ++i) {
        world().createBall(800, 500);
        const game::Ball& ball = *run.ballThings.back();
        const game::Line& rope = *run.lineThings.back();
        const engine::Sprite& post = *run.postThings.back();
        double dx = ball.x - 800;
        // The limit of 170 stays below the radius of 200, so the arcsine below takes at most 0.85
        // and the angle stays under about 58.3 degrees.
        EXPECT_LE(std::abs(dx), 170);
        EXPECT_EQ(dx, std::round(dx)) << "a whole-number offset";
        EXPECT_EQ(ball.circleX, 800);
        EXPECT_EQ(ball.circleY, 500);
        EXPECT_EQ(ball.circleR, 200);
        // The angle is in degrees and has no sign. An offset of 120 gives asin(0.6) = 36.87
        // degrees, and then y = 500 - 200 * 0.8 = 340.
        EXPECT_NEAR(ball.angle, degrees(std::asin(std::abs(dx) / 200)), 1e-9);
        EXPECT_NEAR(ball.y, 500 - 200 * std::cos(ball.angle * std::numbers::pi / 180), 1e-9);
        EXPECT_EQ(ball.getPosition(), (engine::Vec2{ball.x, ball.y}));
        EXPECT_EQ(ball.getLocalZOrder(), 2);
        EXPECT_EQ(rope.ball.get(), &ball);
        EXPECT_EQ(rope.getPosition(), (engine::Vec2{800, 500}));
        EXPECT_EQ(rope.getLocalZOrder(), 0);
        // The side the ball hangs on shows in the sign of the rope's rotation: offset 120 gives
        // -36.87, offset -120 gives 36.87.
        EXPECT_EQ(rope.getRotation(), dx > 0 ? -ball.angle : ball.angle);
        EXPECT_EQ(post.getPosition(), (engine::Vec2{800, 570})) << "whatever the pivot's y";
        EXPECT_EQ(post.getLocalZOrder(), 0);
        EXPECT_EQ(post.getParent(), &world());
    }
    EXPECT_EQ(run.ballThings.size(), 20u);
    EXPECT_EQ(run.lineThings.size(), 20u);
    EXPECT_EQ(run.postThings.size(), 20u);
    // On the base level the post comes after its rope, so it is drawn above it.
    std::vector<const engine::Node*> base;
    for (const auto& c : world().getChildren()) {
        if (c->getLocalZOrder() == 0) base.push_back(c.get());
    }
    // Twenty ropes and twenty posts. The balls are on level 2 and do not count, and the number
    // also shows that nothing else of the world is on level 0.
    ASSERT_EQ(base.size(), 40u);
    EXPECT_EQ(base[0], run.lineThings[0].get());
    EXPECT_EQ(base[1], run.postThings[0].get());
}

TEST_F(HazardWorldTest, BallWithOffset0HangsStraightDown) {
    // The search leaves the generator one draw too far, so it is seeded again here. The test
    // relies on the offset being the first number that `createBall` draws.
    engine::Random::seed(seedDrawing(-170, 170, 0));
    world().createBall(800, 500);
    const game::Ball& ball = *game::runState().ballThings.back();
    EXPECT_EQ(ball.x, 800);
    EXPECT_EQ(ball.angle, 0);
    // 500 - 200 * cos(0) = 300. Exact comparison works because the sine and cosine of 0 have no
    // rounding error.
    EXPECT_EQ(ball.y, 300);
    EXPECT_EQ(game::runState().lineThings.back()->getRotation(), 0);
}

TEST_F(HazardWorldTest, CreateItemAndSpearPlaceThemOnTheBaseLevel) {
    game::runState().scoreNumber = 12;
    world().createItem(900, 600, "ground");
    world().createSpear(950, 140);
    const auto& run = game::runState();
    // The sizes are asserted, not just expected, because the lines below index into the lists.
    ASSERT_EQ(run.itemThings.size(), 1u);
    ASSERT_EQ(run.spearThings.size(), 1u);
    const game::Item& item = *run.itemThings[0];
    EXPECT_EQ(item.type, "ground");
    EXPECT_EQ(item.getPosition(), (engine::Vec2{900, 600}));
    EXPECT_EQ(item.getLocalZOrder(), 0);
    // Only the bounds of the speed are fixed by this test; any value from 5 to 13 passes.
    EXPECT_GE(item.speedY, 5);
    EXPECT_LE(item.speedY, 13);
    const game::Spear& spear = *run.spearThings[0];
    EXPECT_EQ(spear.getPosition(), (engine::Vec2{950, 140}));
    EXPECT_EQ(spear.getLocalZOrder(), 0);
    EXPECT_EQ(spear.getParent(), &world());
}

// Posts have no update: the world layer takes them away once more than 100 px behind.
TEST_F(HazardWorldTest, PostsLeaveWithTheWorldLayersUpdate) {
    world().createBall(300, 500);
    // This shared pointer keeps the post alive after the world drops it, so its parent can still
    // be read at the end.
    auto post = game::runState().postThings.back();
    int gone = 0;
    // `gone` keeps the first tick at which the list is empty and also ends the loop. It stays 0 if
    // the post is still there after 200 ticks, and the comparison below then fails.
    for (int tick = 1; tick <= 200 && !gone; ++tick) {
        runFree(1);
        if (game::runState().postThings.empty()) gone = tick;
    }
    // 300 - nowX < -100 first holds at nowX 403.2, the 84th step of 4.8 px.
    EXPECT_EQ(gone, 84);
    EXPECT_EQ(post->getParent(), nullptr);
    EXPECT_TRUE(game::runState().lineThings.empty()) << "the rope's own test, at its pivot, agrees";
}

TEST_F(HazardWorldTest, SkullShotKillsTheRunnerAndLeaves) {
    // With belts and spikes gone, a death in the next ticks can only be put down to the shot.
    clearObstacles();
    ticks(1);
    // For a runner at y 190 the shot comes to y 220, inside the 195 to 255 that the runner's hit
    // box spans.
    auto shot = std::make_shared<game::Bullet>(&world(), hero().x, hero().y + 30);
    shot->setPosition(shot->x, shot->y);
    world().addChild(shot, 3);
    // The shot has to be entered twice, as a child of the world and in the run's list. The end of
    // the test checks that both entries are gone.
    game::runState().bulletThings.push_back(shot);
    ticks(1);
    EXPECT_FALSE(game::runState().gameRun);
    EXPECT_EQ(trace->of("died").size(), 1u);
    EXPECT_TRUE(game::runState().bulletThings.empty());
    EXPECT_EQ(shot->getParent(), nullptr);
}

// The tick event is written in the runner's collision step: it shows every hazard as it
// stands at that instant.
TEST_F(HazardWorldTest, TickTraceShowsTheHazardsThatAreThere) {
    clearObstacles();
    ticks(1);
    auto first = trace->of("tick").back();
    for (const char* key : {"items", "balls", "lines", "posts", "spears", "bullets", "monster"}) {
        // A kind of hazard that is absent leaves its key out of the event altogether; there is no
        // empty array.
        EXPECT_FALSE(first.contains(key)) << key;
    }
    world().createItem(900, 600, "sky");
    world().createBall(1000, 500);
    world().createSpear(1100, 140);
    auto pursuer = addPursuer();
    // A shot falls due at 4 s. One tick adds 0.016 s and takes the timer to 4.006, so the pursuer
    // fires within the very next tick.
    game::Monster::shootTime = 3.99;

    // What the hazards hold when the event is written, built the same way from the entities.
    nlohmann::json seen;
    // The values have to be taken inside the tick, because the hazards' own updates may change
    // them before `ticks` returns. `seen` is held by reference, so the listener must be removed
    // before it goes out of scope; the pursuer is shared.
    gameScene::GameScene::setTickListener([&seen, pursuer](gameScene::GameScene&) {
        const auto& run = game::runState();
        auto rect = [](const engine::Rect& r) {
            return nlohmann::json::array({r.x, r.y, r.width, r.height});
        };
        const auto& item = *run.itemThings[0];
        seen["item"] = {item.y, rect(item.getRect())};
        seen["angle"] = run.ballThings[0]->angle;
        seen["rotation"] = run.lineThings[0]->getRotation();
        seen["spearY"] = run.spearThings[0]->y;
        seen["monsterX"] = pursuer->x;
        // There is no shot yet in the first of the two ticks, and indexing the empty list would be
        // undefined behaviour. The scale is filled in during the second.
        if (!run.bulletThings.empty()) seen["scale"] = run.bulletThings[0]->scale;
    });
    ticks(1);
    auto tick = trace->of("tick").back();
    for (const char* key : {"items", "balls", "lines", "posts", "spears", "monster"}) {
        EXPECT_TRUE(tick.contains(key)) << key;
    }
    // Entity and event hold the same doubles, so these comparisons are exact and need no
    // tolerance.
    EXPECT_EQ(tick["items"][0]["y"], seen["item"][0]);
    EXPECT_EQ(tick["items"][0]["type"], "sky");
    EXPECT_EQ(tick["items"][0]["rect"], seen["item"][1]);
    EXPECT_EQ(tick["balls"][0]["angle"], seen["angle"]);
    EXPECT_EQ(tick["lines"][0]["rotation"], seen["rotation"]);
    EXPECT_EQ(tick["posts"][0]["x"], 1000);
    EXPECT_EQ(tick["posts"][0]["y"], 570);
    EXPECT_EQ(tick["spears"][0]["y"], seen["spearY"]);
    EXPECT_EQ(tick["monster"]["y"], 300);
    EXPECT_EQ(tick["monster"]["rect"][1], 250);

    // The pursuer fired in its update of that tick, after the event: the shot shows in the next.
    ASSERT_EQ(game::runState().bulletThings.size(), 1u);
    ticks(1);
    // From here `seen` holds the values of the second tick, which is the event compared below.
    gameScene::GameScene::setTickListener({});
    tick = trace->of("tick").back();
    ASSERT_TRUE(tick.contains("bullets"));
    ASSERT_EQ(tick["bullets"].size(), 1u);
    EXPECT_EQ(tick["bullets"][0]["scale"], seen["scale"]);
    EXPECT_EQ(tick["bullets"][0]["time"], 0);
    EXPECT_EQ(tick["monster"]["x"], seen["monsterX"]);
}

// The shot timer belongs to the program: a new run goes on from what the last one reached.
TEST_F(HazardWorldTest, ShotTimerCarriesOverIntoTheNextRun) {
    addPursuer();
    // 100 ticks of 0.016 s bring the timer to 1.6 s, well short of the 4 s at which a shot is due.
    runFree(100);
    ASSERT_TRUE(game::runState().bulletThings.empty());
    auto next = std::make_shared<gameScene::GameScene>();
    engine::Director::get().replaceScene(next);
    // The replacement takes effect during a tick. The new run has no pursuer yet, so this tick
    // adds nothing to the timer and it still reads 1.6 below.
    ticks(1);
    ASSERT_EQ(engine::Director::get().getRunningScene(), next.get());
    // The fixture's own pointer has to follow, so that its helpers work on the new run.
    scene = next;
    EXPECT_NEAR(game::Monster::shootTime, 1.6, 1e-9);
    addPursuer();
    int firstShot = 0;
    for (int tick = 1; tick <= 300 && !firstShot; ++tick) {
        runFree(1);
        if (!game::runState().bulletThings.empty()) firstShot = tick;
    }
    // The remaining 4 - 1.6 = 2.4 s take 150 ticks. A timer that started again from 0 would need
    // 250.
    EXPECT_EQ(firstShot, 150);
}

TEST_F(HazardWorldTest, PursuerCatchesARunnerHeldAtASlowBelt) {
    makeKind(*game::runState().beltThings[0], false);
    auto pursuer = addPursuer();
    // 400 ticks are 6.4 s. They go on after the catch, so the check for a single event also shows
    // that the death is not recorded twice.
    ticks(400);
    EXPECT_FALSE(game::runState().gameRun);
    auto died = trace->of("died");
    ASSERT_EQ(died.size(), 1u);
    EXPECT_EQ(died[0]["x"], 450);
    EXPECT_EQ(pursuer->x, 170);
}

TEST_F(HazardWorldTest, SpawnVerbChecksItsArguments) {
    // The arguments are already checked while parsing, so the verb has to be known before the
    // first `parse`.
    app::registerHazardScriptVerbs();
    struct Case {
        const char* line;
        bool ok;
    };
    // Each line is a time, the verb, a kind and two numbers. Only an item takes a further word,
    // its type; a ball with one is refused, and so is an item with two.
    const Case cases[] = {
        {"1 spawn item 900 600", true},      {"1 spawn item 900 600 ground", true},
        {"1 spawn ball 900 500", true},      {"1 spawn spear 900 140", true},
        {"1 spawn monster 170 300", true},   {"1 spawn dragon 900 600", false},
        {"1 spawn item 900", false},         {"1 spawn item x 600", false},
        {"1 spawn ball 900 500 sky", false}, {"1 spawn item 900 600 sky more", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = engine::Script::parse(c.line, "hazards.txt", error);
        EXPECT_EQ(script.has_value(), c.ok) << c.line << ": " << error;
        if (!c.ok) {
            // A refusal has to name the script and the line, so that its writer can find the
            // place.
            EXPECT_NE(error.find("hazards.txt:1"), std::string::npos) << error;
        }
    }
}

TEST_F(HazardWorldTest, SpawnVerbPutsHazardsIntoTheRunningRun) {
    app::registerHazardScriptVerbs();
    std::string error;
    // Script times count on the director's clock, which has already moved on in SetUp, so the
    // start is taken from now and not from 0.
    double t = engine::toSeconds(engine::Director::get().now()) + 0.5;
    std::string text;
    for (const char* line :
         {"spawn item 900 600 ground", "spawn ball 1000 500", "spawn spear 1100 140",
          "spawn monster 200 320", "spawn item 950 610"}) {
        // All five lines get the same time. The order of the two items further down shows that
        // they are carried out in the order written.
        text += std::to_string(t) + " " + line + "\n";
    }
    auto script = engine::Script::parse(text, "hazards.txt", error);
    ASSERT_TRUE(script) << error;
    script->schedule();
    advance(0.5);
    const auto& run = game::runState();
    ASSERT_EQ(run.itemThings.size(), 2u);
    EXPECT_EQ(run.itemThings[0]->type, "ground");
    EXPECT_EQ(run.itemThings[1]->type, "sky") << "the default type";
    EXPECT_EQ(run.ballThings.size(), 1u);
    EXPECT_EQ(run.lineThings.size(), 1u);
    EXPECT_EQ(run.postThings.size(), 1u);
    ASSERT_EQ(run.spearThings.size(), 1u);
    EXPECT_EQ(run.spearThings[0]->x, 1100);
    const game::Monster* pursuer = nullptr;
    // The pursuer is looked for among the world's children, as `addPursuer` puts it there and
    // enters it in no list of the run.
    for (const auto& c : world().getChildren()) {
        if (auto* m = dynamic_cast<const game::Monster*>(c.get())) pursuer = m;
    }
    ASSERT_NE(pursuer, nullptr);
    EXPECT_EQ(pursuer->getLocalZOrder(), 3);
    EXPECT_EQ(pursuer->y, 320);
    EXPECT_EQ(pursuer->getPosition(), (engine::Vec2{200, 320}));
}

TEST_F(HazardWorldTest, SpawnVerbOutsideARunSpawnsNothing) {
    app::registerHazardScriptVerbs();
    engine::Director::get().replaceScene(std::make_shared<engine::Scene>());
    // The switch needs a tick. The console is captured only afterwards, so the single line
    // expected below comes from the spawn.
    ticks(1);
    testsupport::ConsoleCapture console;
    std::string error;
    auto script = engine::Script::parse("0 spawn spear 900 140", "hazards.txt", error);
    ASSERT_TRUE(script) << error;
    script->schedule();
    ticks(1);
    EXPECT_TRUE(game::runState().spearThings.empty());
    EXPECT_EQ(console.lines.size(), 1u);
}

TEST_F(HazardWorldTest, NoHazardsUnlessTheDemoModeIsOn) {
    // 800 ticks span ten of the 80-tick intervals at which the demo mode adds a hazard, long
    // enough for one to show if the switch did not work.
    runFree(800);
    const auto& run = game::runState();
    EXPECT_TRUE(run.itemThings.empty());
    EXPECT_TRUE(run.ballThings.empty());
    EXPECT_TRUE(run.spearThings.empty());
    EXPECT_TRUE(run.bulletThings.empty());
    for (const auto& c : world().getChildren())
        EXPECT_EQ(dynamic_cast<game::Monster*>(c.get()), nullptr);
}

TEST_F(HazardWorldTest, DemoModeAddsHazardsAheadAndOnePursuerPerRun) {
    app::enableHazards(true);
    // Counts through `world()` at each call and not through a stored layer, so the same lambda
    // serves after the scene has been replaced.
    auto pursuers = [this] {
        int n = 0;
        for (const auto& c : world().getChildren())
            n += dynamic_cast<game::Monster*>(c.get()) != nullptr;
        return n;
    };
    const auto& run = game::runState();
    runFree(80);  // the first spawn
    ASSERT_EQ(run.itemThings.size(), 1u);
    EXPECT_GT(run.itemThings[0]->x, run.nowX + 1136) << "out of sight when it comes";
    EXPECT_EQ(run.itemThings[0]->type, "sky");
    // Five intervals have now passed in total, enough for each kind to have come at least once.
    runFree(80 * 4);
    EXPECT_EQ(pursuers(), 1);
    EXPECT_EQ(run.ballThings.size(), 1u);
    EXPECT_EQ(run.spearThings.size(), 1u);
    // Fifteen intervals in all: the kinds have had time to come round again, but the pursuer must
    // not.
    runFree(80 * 10);
    EXPECT_EQ(pursuers(), 1) << "one pursuer per run";
    EXPECT_TRUE(run.gameRun) << "a runner at full speed is never caught";

    auto next = std::make_shared<gameScene::GameScene>();
    engine::Director::get().replaceScene(next);
    ticks(1);
    scene = next;
    // Two intervals are enough for the new run's pursuer. That it comes at all shows that the
    // limit of one is counted per run, not per program.
    runFree(80 * 2);
    EXPECT_EQ(pursuers(), 1) << "a new run brings its own";
}

}  // namespace
