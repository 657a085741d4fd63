#include "app/Autoplay.h"

#include "app/AutoplayScreens.h"
#include "engine/core/Director.h"
#include "game/Hero.h"
#include "game/RunPlanner.h"
#include "game/RunState.h"
#include "gameScene/GameLayer.h"
#include "gameScene/GameScene.h"

namespace app {

namespace {

constexpr engine::Vec2 tapPoint{700, 320};  // design px: on the touch layer, clear of the button
constexpr int horizonTicks = 125;           // ticks searched ahead: 2 s
constexpr engine::Micros tickMicros = 16000;
// A tap halfway between two ticks: the runner is the same all through the gap, and the tap
// cannot tie with a tick at one instant.
constexpr engine::Micros halfTick = tickMicros / 2;

// A plan is followed while the runner does what it foresaw and the belts and spikes in view
// stay the same ones; a new one coming into view, or an end less than a second away, makes
// a new plan. The search behind a plan is the cost of the player; following one is free.
constexpr int minTicksAhead = 62;

// What the player will do at each traced step of the plan: a step is traced after every
// tick but a landing one.
struct PlannedStep {
    game::RunView::Runner runner;  // as foreseen after that tick
    enum class Act { none, tapNow, tapAfterLanding } act = Act::none;
    int ticksLeft = 0;  // ticks of the plan beyond this one
};

struct Plan {
    std::vector<PlannedStep> steps;
    size_t next = 0;  // the step expected at the next traced tick
    std::vector<game::RunView::Belt> belts;
    std::vector<game::RunView::Spike> spikes;
};

struct Player {
    const gameScene::GameScene* scene = nullptr;  // the run being played
    engine::Micros tapAt = -1;                    // a tap already posted for this instant
    int nextTouchId = 1 << 20;                    // above any finger's id
    Plan plan;
    long long plansMade = 0;
};

Player& player() {
    static Player p;
    return p;
}

void tapAt(engine::Micros t) {
    Player& p = player();
    if (p.tapAt >= t) return;
    p.tapAt = t;
    int id = p.nextTouchId++;
    auto& director = engine::Director::get();
    director.postTouches(t, engine::TouchPhase::Began, {{id, tapPoint}});
    director.postTouches(t, engine::TouchPhase::Ended, {{id, tapPoint}});
}

bool sameRunner(const game::RunView::Runner& a, const game::RunView::Runner& b) {
    return a.x == b.x && a.y == b.y && a.speedY == b.speedY && a.speed == b.speed && a.g == b.g &&
           a.frameWidth == b.frameWidth && a.canJump == b.canJump && a.running == b.running &&
           a.isOnBelt == b.isOnBelt && a.belt == b.belt;
}

bool sameRect(const engine::Rect& a, const engine::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool sameThings(const Plan& plan, const game::RunView& view) {
    if (plan.belts.size() != view.belts.size() || plan.spikes.size() != view.spikes.size())
        return false;
    for (size_t i = 0; i < view.belts.size(); ++i) {
        if (!sameRect(plan.belts[i].rect, view.belts[i].rect) ||
            plan.belts[i].speedX != view.belts[i].speedX)
            return false;
    }
    for (size_t i = 0; i < view.spikes.size(); ++i) {
        if (!sameRect(plan.spikes[i].rect, view.spikes[i].rect)) return false;
    }
    return true;
}

// The traced steps of a tap schedule from `from` (schedule[0]: a tap before the first tick).
Plan planOf(const game::RunView& view, const game::RunView::Runner& from,
            const std::vector<bool>& schedule) {
    using game::RunPlanner;
    Plan plan;
    plan.belts = view.belts;
    plan.spikes = view.spikes;
    const int ticks = static_cast<int>(schedule.size()) - 1;
    auto tapAfter = [&](int tick) {
        return tick >= 0 && tick < static_cast<int>(schedule.size()) &&
               schedule[static_cast<size_t>(tick)];
    };
    game::RunView::Runner r = from;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (tapAfter(tick - 1)) RunPlanner::tap(r);
        RunPlanner::Step s = RunPlanner::step(r, view);
        if (s == RunPlanner::Step::dead) break;
        if (s == RunPlanner::Step::landed) continue;
        PlannedStep p;
        p.runner = r;
        p.ticksLeft = ticks - tick;
        if (r.canJump) {
            if (tapAfter(tick)) p.act = PlannedStep::Act::tapNow;
        } else {
            game::RunView::Runner peek = r;
            if (RunPlanner::step(peek, view) == RunPlanner::Step::landed && tapAfter(tick + 1))
                p.act = PlannedStep::Act::tapAfterLanding;
        }
        plan.steps.push_back(p);
    }
    return plan;
}

}  // namespace

long long autoplayPlansMade() {
    return player().plansMade;
}

void installAutoplay() {
    // A new player: nothing of an earlier one (a test's) carries over.
    player() = Player{};
    gameScene::GameScene::setTickListener([](gameScene::GameScene& scene) {
        if (autoplayKeepsPlaying(scene)) autoplayRun(scene);
        // A pause must not fall on a jump already on its way: a halted run ignores taps.
        bool tapPending = player().tapAt > engine::Director::get().now();
        autoplayScreensAfterStep(scene, tapPending);
    });
    installScreenAutoplay();
}

void autoplayRun(gameScene::GameScene& scene) {
    Player& p = player();
    // A new run (a new scene may take the address of the one before it).
    if (p.scene != &scene || scene.tickCount() == 1) {
        p = Player{&scene, -1, p.nextTouchId, Plan{}, p.plansMade};
    }
    const game::RunState& run = game::runState();
    if (!run.gameRun) return;
    const game::Hero& hero = *scene.gameLayer->hero;
    engine::Micros now = engine::Director::get().now();
    game::RunView view =
        game::RunView::of(hero, run, engine::Director::get().getVisibleSize().width);

    // The plan still holds: its step for this tick is what happens.
    Plan& plan = p.plan;
    if (plan.next < plan.steps.size() && plan.steps[plan.next].ticksLeft >= minTicksAhead &&
        sameRunner(plan.steps[plan.next].runner, view.runner) && sameThings(plan, view)) {
        const PlannedStep& step = plan.steps[plan.next++];
        if (step.act == PlannedStep::Act::tapNow) tapAt(now + halfTick);
        if (step.act == PlannedStep::Act::tapAfterLanding) tapAt(now + tickMicros + halfTick);
        return;
    }
    plan = Plan{};
    if (view.runner.canJump) {
        game::RunPlanner::Decision d = game::RunPlanner::decide(view, horizonTicks);
        ++p.plansMade;
        if (d.tap) tapAt(now + halfTick);
        plan = planOf(view, view.runner, d.schedule);
        return;
    }
    // In the air. The landing tick restarts the runner's updates and so is never reported:
    // a tap that belongs right after it is decided now, from that tick foreseen.
    game::RunView::Runner next = view.runner;
    if (game::RunPlanner::step(next, view) != game::RunPlanner::Step::landed) return;
    game::RunView landed = view;
    landed.runner = next;
    game::RunPlanner::Decision d = game::RunPlanner::decide(landed, horizonTicks);
    ++p.plansMade;
    if (d.tap) tapAt(now + tickMicros + halfTick);
    plan = planOf(landed, next, d.schedule);
}

}  // namespace app
