// The built-in player's planner: its runner follows the real one step for step, and its
// search finds a way past what a run can hold, the slow belt before a spike included.
#include "game/Hero.h"
#include "game/RunPlanner.h"
#include "tests/game/RunWorldFixture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

using game::RunPlanner;
using game::RunView;

class RunPlannerTest : public runtest::RunWorldTest {
protected:
    RunView view() const { return RunView::of(*hero, game::runState(), 1136); }
};

TEST_F(RunPlannerTest, PlannedRunnerFollowsTheRealOneStepForStep) {
    // Both pairs in view from the start, 380 px apart as the spawn rule places them.
    addPair(500, true);
    addPair(880, false);
    // Both take the search's taps; the slow belt needs one right at a landing.
    RunView v = view();
    RunView::Runner planned = v.runner;
    int taps = 0, landingTaps = 0;
    bool landed = false;
    for (int k = 0; k < 400; ++k) {
        RunView now = v;
        now.runner = planned;
        if (planned.canJump && RunPlanner::decide(now, 125).tap) {
            ASSERT_TRUE(hero->canJump) << "step " << k;
            hero->jump();
            RunPlanner::tap(planned);
            ++taps;
            landingTaps += landed;
        }
        advance(game::deltatime);
        RunPlanner::Step s = RunPlanner::step(planned, v);
        landed = s == RunPlanner::Step::landed;
        ASSERT_NE(s, RunPlanner::Step::dead) << "step " << k;
        ASSERT_TRUE(game::runState().gameRun) << "step " << k;
        ASSERT_EQ(planned.x, hero->x) << "step " << k;
        ASSERT_EQ(planned.y, hero->y) << "step " << k;
        ASSERT_EQ(planned.speedY, hero->speedY) << "step " << k;
        ASSERT_EQ(planned.canJump, hero->canJump) << "step " << k;
        ASSERT_EQ(planned.running, hero->state == game::Hero::State::run) << "step " << k;
        ASSERT_EQ(planned.isOnBelt, hero->isOnBelt) << "step " << k;
        ASSERT_EQ(planned.belt >= 0 ? game::runState().beltThings[planned.belt] : nullptr,
                  hero->belt)
            << "step " << k;
    }
    EXPECT_EQ(game::runState().scoreNumber, 2);
    EXPECT_GE(taps, 3);
    EXPECT_GE(landingTaps, 1);
}

TEST_F(RunPlannerTest, PlannedContactWithASpikeIsADeathAsInTheRun) {
    addPair(700, true);
    RunView v = view();
    RunView::Runner planned = v.runner;
    int plannedDeath = -1;
    for (int k = 1; k <= 200 && plannedDeath < 0; ++k) {
        if (RunPlanner::step(planned, v) == RunPlanner::Step::dead) plannedDeath = k;
    }
    int realDeath = -1;
    for (int k = 1; k <= 200 && realDeath < 0; ++k) {
        advance(game::deltatime);
        if (!game::runState().gameRun) realDeath = k;
    }
    ASSERT_GT(plannedDeath, 0);
    EXPECT_EQ(plannedDeath, realDeath);
}

TEST_F(RunPlannerTest, ViewLeavesOutWhatIsBeyondTheRightEdge) {
    addPair(900, true);    // its spike is drawn from 1060
    addPair(1400, false);  // drawn from 1200, its spike from 1560: beyond the view at nowX 0
    RunView v = view();
    ASSERT_EQ(v.belts.size(), 1u);
    EXPECT_EQ(v.belts[0].rect, game::runState().beltThings[0]->getRect());
    EXPECT_EQ(v.belts[0].speedX, 450);
    ASSERT_EQ(v.spikes.size(), 1u);
    EXPECT_EQ(v.spikes[0].rect, game::runState().spineThings[0]->getRect());
    // The view moves with the world.
    game::runState().nowX = 300;
    EXPECT_EQ(view().belts.size(), 2u);
    EXPECT_EQ(view().spikes.size(), 1u);
}

// The search played step by step: decide wherever a tap would jump, tap if it says so, take
// the step.
struct Played {
    bool died = false;
    int taps = 0;
    double maxX = 0;
};
Played play(RunView v, int steps) {
    Played p;
    p.maxX = v.runner.x;
    for (int k = 0; k < steps && !p.died; ++k) {
        if (v.runner.canJump && RunPlanner::decide(v, 125).tap) {
            RunPlanner::tap(v.runner);
            ++p.taps;
        }
        p.died = RunPlanner::step(v.runner, v) == RunPlanner::Step::dead;
        p.maxX = std::max(p.maxX, v.runner.x);
    }
    return p;
}

// A slow belt centred at 1020 with its spike, as the first pair of a run.
RunView slowPair() {
    RunView v;
    v.runner.frameWidth = 130;
    v.belts.push_back({{860, 168, 400, 40}, -200});
    v.spikes.push_back({{1205, 188, 30, 55}});
    return v;
}

// With 400 px belts a runner held at the near end of a slow belt is stuck there: every jump
// from the hold comes down on the belt short of the spike, and one more jump at that landing
// meets the spike on its way down. The way past starts before the belt.
TEST(RunPlannerSearch, SlowBeltIsPassedOnlyFromBeforeItsNearEnd) {
    RunView held = slowPair();
    std::set<long> holdAt;
    for (int k = 0; k < 300; ++k) {
        ASSERT_EQ(RunPlanner::step(held.runner, held), RunPlanner::Step::alive);
        if (k >= 100) holdAt.insert(std::lround(held.runner.x * 10));
    }
    // The jitter at the near end, where x + 20 reaches the box at 860.
    EXPECT_GE(*holdAt.begin(), 8360);
    EXPECT_LE(*holdAt.rbegin(), 8440);

    for (int phase = 0; phase < 4; ++phase) {
        RunView r = held;
        for (int k = 0; k < phase; ++k) RunPlanner::step(r.runner, r);
        RunPlanner::tap(r.runner);
        RunPlanner::Step s;
        while ((s = RunPlanner::step(r.runner, r)) == RunPlanner::Step::alive) {
        }
        ASSERT_EQ(s, RunPlanner::Step::landed) << phase;
        EXPECT_LT(r.runner.x, 1185) << phase;  // short of where the spike's box begins
        RunPlanner::tap(r.runner);
        bool died = false;
        for (int k = 0; k < 60 && !died; ++k)
            died = RunPlanner::step(r.runner, r) == RunPlanner::Step::dead;
        EXPECT_TRUE(died) << phase;
    }
    // No choice of taps over the next 2 s gets a held runner anywhere near the spike.
    RunPlanner::Decision fromHold = RunPlanner::decide(held, 125);
    EXPECT_TRUE(fromHold.lives);
    EXPECT_LT(fromHold.endX, 1185);

    Played fromStart = play(slowPair(), 250);
    EXPECT_FALSE(fromStart.died);
    EXPECT_GT(fromStart.maxX, 1260);
    EXPECT_GE(fromStart.taps, 2);
}

// A step meets what its box touches, edges included, and nothing else: with a spike or belt
// on either side of the box (so that all of them together span it) as with one alone.
TEST(RunPlannerStep, MeetsWhatItsBoxTouchesEdgesIncluded) {
    RunView::Runner start;
    start.frameWidth = 130;
    RunView::Runner moved = start;
    ASSERT_EQ(RunPlanner::step(moved, RunView{}), RunPlanner::Step::alive);
    const engine::Rect box = game::Hero::rectAt(moved.x, moved.y, moved.frameWidth);
    const double above = std::nextafter(box.maxY(), 1e9);
    const double beyond = std::nextafter(box.maxX(), 1e9);
    const double before = std::nextafter(box.minX(), -1e9);
    struct Case {
        const char* name;
        std::vector<engine::Rect> things;
        bool meets;
    };
    const Case cases[] = {
        {"touching its right edge", {{box.maxX(), box.minY(), 20, 20}}, true},
        {"touching its top edge", {{box.minX(), box.maxY(), 20, 20}}, true},
        {"touching its left edge", {{box.minX() - 20, box.minY(), 20, 20}}, true},
        {"just beyond its right edge", {{beyond, box.minY(), 20, 20}}, false},
        {"just above it", {{box.minX(), above, 20, 20}}, false},
        {"one on each side, clear of it",
         {{before - 20, box.minY(), 20, 20}, {beyond, box.minY(), 20, 20}},
         false},
        {"one above and one beyond, clear of it",
         {{box.minX(), above, 20, 20}, {beyond, box.minY() - 40, 20, 20}},
         false},
        {"the second of two touching it",
         {{beyond, box.minY(), 20, 20}, {box.maxX(), box.minY(), 20, 20}},
         true},
    };
    for (const Case& c : cases) {
        RunView spikes;
        for (const auto& r : c.things) spikes.spikes.push_back({r});
        RunView::Runner a = start;
        EXPECT_EQ(RunPlanner::step(a, spikes),
                  c.meets ? RunPlanner::Step::dead : RunPlanner::Step::alive)
            << "spikes " << c.name;

        RunView belts;
        for (const auto& r : c.things) belts.belts.push_back({r, 450});
        RunView::Runner b = start;
        EXPECT_EQ(RunPlanner::step(b, belts), RunPlanner::Step::alive) << "belts " << c.name;
        EXPECT_EQ(b.isOnBelt, c.meets) << "belts " << c.name;
        EXPECT_EQ(b.belt, c.meets ? static_cast<int>(c.things.size()) - 1 : -1)
            << "belts " << c.name;
    }
}

TEST(RunPlannerSearch, WaitsWhileNothingIsInTheWay) {
    RunView v;
    v.runner.frameWidth = 130;
    RunPlanner::Decision d = RunPlanner::decide(v, 125);
    EXPECT_FALSE(d.tap);
    EXPECT_TRUE(d.lives);
    EXPECT_EQ(d.reached, 125);
    EXPECT_NEAR(d.endX, 450 + 125 * 4.8, 1e-6);
}

TEST(RunPlannerSearch, TapsOnlyWhenTheLastMomentForASpikeHasCome) {
    RunView v;
    v.runner.frameWidth = 130;
    v.spikes.push_back({{1205, 188, 30, 55}});
    RunView::Runner r = v.runner;
    int firstTap = -1;
    for (int k = 0; k < 300 && firstTap < 0; ++k) {
        RunView now = v;
        now.runner = r;
        if (RunPlanner::decide(now, 125).tap) {
            firstTap = k;
        } else {
            ASSERT_EQ(RunPlanner::step(r, v), RunPlanner::Step::alive) << k;
        }
    }
    ASSERT_GE(firstTap, 0);
    // One tick later the same jump would meet the spike's box on its way down.
    RunView::Runner late = r;
    RunPlanner::step(late, v);
    RunPlanner::tap(late);
    bool lateDies = false;
    for (int k = 0; k < 60 && !lateDies; ++k)
        lateDies = RunPlanner::step(late, v) == RunPlanner::Step::dead;
    EXPECT_TRUE(lateDies);
}

TEST(RunPlannerSearch, NoWayThroughReportsHowLongTheBestChoiceLives) {
    RunView v;
    v.runner.frameWidth = 130;
    // A wall of spikes from the runner's box on: nothing gets over it.
    for (int i = 0; i < 40; ++i) v.spikes.push_back({{500.0 + 30 * i, 188, 30, 400}});
    RunPlanner::Decision d = RunPlanner::decide(v, 125);
    EXPECT_FALSE(d.lives);
    EXPECT_LT(d.reached, 125);
}

}  // namespace

namespace {

// The schedule handed back is the choice the decision describes: played tick by tick it
// taps first exactly when the decision says so, lives as long and ends where it said.
TEST(RunPlannerSearch, TheScheduleHandedBackIsTheChoiceItDescribes) {
    struct Case {
        const char* name;
        std::vector<RunView::Spike> spikes;
    };
    const Case cases[] = {
        {"nothing in the way", {}},
        {"one spike ahead", {{{1205, 188, 30, 55}}}},
        {"two spikes close together", {{{700, 188, 30, 55}}, {{1100, 188, 30, 55}}}},
        {"a wall no jump clears", {{{600, 188, 30, 400}}, {{630, 188, 30, 400}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunView v;
        v.runner.frameWidth = 130;
        v.spikes = c.spikes;
        RunPlanner::Decision d = RunPlanner::decide(v, 125);
        ASSERT_EQ(d.schedule.size(), static_cast<size_t>(d.reached) + 1);
        EXPECT_EQ(d.schedule[0], d.tap);
        RunView::Runner r = v.runner;
        int lived = 0;
        for (int tick = 1; tick <= d.reached; ++tick) {
            if (d.schedule[static_cast<size_t>(tick - 1)]) {
                ASSERT_TRUE(r.canJump) << "a tap where no jump can start, tick " << tick;
                RunPlanner::tap(r);
            }
            if (RunPlanner::step(r, v) == RunPlanner::Step::dead) break;
            lived = tick;
        }
        EXPECT_EQ(lived, d.reached);
        EXPECT_DOUBLE_EQ(r.x, d.endX);
    }
}

}  // namespace
