#include "game/RunPlanner.h"

#include "game/Belt.h"
#include "game/Hero.h"
#include "game/RunState.h"
#include "game/Spine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace game {

namespace {

constexpr double groundY = 190;     // px, the feet on the ground
constexpr double jumpSpeedY = 450;  // px/s at the start of a jump

// Two runners with the same key have the same future. On the ground the vertical speed
// plays no part (the feet go back to 190 every tick, and a jump sets it anew), so it is left
// out there, which lets runs that differ only in how long ago they landed meet.
struct Key {
    int64_t x, y, speedY;
    int flags;
    auto operator<=>(const Key&) const = default;
};

int64_t fine(double v) {
    return std::llround(v * 1e6);
}

Key keyOf(const RunView::Runner& r) {
    bool grounded = r.running && r.canJump && r.y == groundY && r.speedY <= 0;
    int flags =
        (r.canJump ? 1 : 0) | (r.running ? 2 : 0) | (r.isOnBelt ? 4 : 0) | ((r.belt + 1) << 3);
    return {fine(r.x), fine(r.y), grounded ? 0 : fine(r.speedY), flags};
}

}  // namespace

RunView RunView::of(const Hero& hero, const RunState& run, double viewWidth) {
    RunView view;
    double rightEdge = run.nowX + viewWidth;
    Runner& r = view.runner;
    r.x = hero.x;
    r.y = hero.y;
    r.speedY = hero.speedY;
    r.speed = hero.speed;
    r.g = hero.g;
    r.frameWidth = hero.getContentSize().width;
    r.canJump = hero.canJump;
    r.running = hero.state == "run";
    r.isOnBelt = hero.isOnBelt;
    for (const auto& b : run.beltThings) {
        if (b->x - b->getContentSize().width / 2 >= rightEdge) continue;
        if (hero.isOnBelt && hero.belt == b) r.belt = static_cast<int>(view.belts.size());
        view.belts.push_back({b->getRect(), b->speedX});
    }
    // A contact with a belt that the view leaves out cannot be followed: count it as none.
    if (r.belt < 0) r.isOnBelt = false;
    for (const auto& s : run.spineThings) {
        if (s->getPositionX() - s->getContentSize().width / 2 >= rightEdge) continue;
        view.spikes.push_back({s->getRect()});
    }
    return view;
}

RunPlanner::Step RunPlanner::step(RunView::Runner& r, const RunView& view) {
    double s =
        r.isOnBelt && r.belt >= 0 ? view.belts[r.belt].speedX * deltatime : r.speed * deltatime;
    r.x += s;
    r.speedY += r.g * deltatime;
    r.y += Hero::verticalStep(r.speedY);
    if (r.y <= groundY) {
        r.y = groundY;
        r.canJump = true;
        if (!r.running) {
            r.running = true;
            return Step::landed;
        }
    }
    engine::Rect box = Hero::rectAt(r.x, r.y, r.frameWidth);
    for (const auto& spike : view.spikes) {
        if (box.intersects(spike.rect)) return Step::dead;
    }
    r.isOnBelt = false;
    r.belt = -1;
    for (size_t i = 0; i < view.belts.size(); ++i) {
        if (box.intersects(view.belts[i].rect)) {
            r.isOnBelt = true;
            r.belt = static_cast<int>(i);
            break;
        }
    }
    return Step::alive;
}

void RunPlanner::tap(RunView::Runner& r) {
    r.running = false;
    r.canJump = false;
    r.speedY = jumpSpeedY;
}

RunPlanner::Decision RunPlanner::decide(const RunView& view, int horizon) {
    struct Node {
        RunView::Runner runner;
        bool tappedFirst;  // the choice made now, at the root
    };
    // Waiting goes first in every level, so that of two ways to the same state (and of two
    // equally good ends) the one that waits now is kept.
    std::vector<Node> level{{view.runner, false}};
    if (view.runner.canJump) {
        level.push_back({view.runner, true});
        tap(level.back().runner);
    }
    Decision best;
    best.endX = view.runner.x;
    std::vector<Node> next;
    std::vector<Key> keys;
    std::vector<uint32_t> order;
    std::vector<char> keep;
    for (int t = 1; t <= horizon && !level.empty(); ++t) {
        next.clear();
        for (const Node& n : level) {
            Node after = n;
            if (step(after.runner, view) == Step::dead) continue;
            next.push_back(after);
        }
        // A tap after this tick, wherever one would jump (the landing tick included).
        size_t stepped = next.size();
        for (size_t i = 0; i < stepped; ++i) {
            if (!next[i].runner.canJump) continue;
            next.push_back(next[i]);
            tap(next.back().runner);
        }
        if (next.empty()) break;

        // Of the nodes with one future, the first keeps it.
        keys.resize(next.size());
        order.resize(next.size());
        keep.assign(next.size(), 0);
        for (size_t i = 0; i < next.size(); ++i) {
            keys[i] = keyOf(next[i].runner);
            order[i] = static_cast<uint32_t>(i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        for (size_t i = 0; i < order.size(); ++i) {
            keep[order[i]] = i == 0 || !(keys[order[i]] == keys[order[i - 1]]);
        }
        size_t kept = 0;
        for (size_t i = 0; i < next.size(); ++i) {
            if (keep[i]) next[kept++] = next[i];
        }
        next.resize(kept);
        // Keep the root choices in order: waiting first.
        std::stable_partition(next.begin(), next.end(),
                              [](const Node& n) { return !n.tappedFirst; });

        best.reached = t;
        const Node* furthest = &next.front();
        for (const Node& n : next) {
            if (n.runner.x > furthest->runner.x) furthest = &n;
        }
        best.tap = furthest->tappedFirst;
        best.endX = furthest->runner.x;
        level.swap(next);
    }
    best.lives = best.reached == horizon;
    if (!best.lives) return best;
    // An end in the air counts only if that jump comes down alive: the horizon must not hide
    // a spike just beyond it.
    const Node* furthest = nullptr;
    for (const Node& n : level) {
        RunView::Runner r = n.runner;
        Step s = Step::alive;
        while (!r.canJump && s != Step::dead) s = step(r, view);
        if (s == Step::dead) continue;
        if (!furthest || n.runner.x > furthest->runner.x) furthest = &n;
    }
    if (furthest) {
        best.tap = furthest->tappedFirst;
        best.endX = furthest->runner.x;
    }
    return best;
}

}  // namespace game
