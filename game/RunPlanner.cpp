#include "game/RunPlanner.h"

#include "game/Belt.h"
#include "game/Hero.h"
#include "game/RunState.h"
#include "game/Spine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace game {

namespace {

// Two runners with the same key have the same future. On the ground the vertical speed
// plays no part (the feet go back to 190 every tick, and a jump sets it anew), so it is left
// out there, which lets runs that differ only in how long ago they landed meet.
struct Key {
    int64_t x, y, speedY;
    int flags;
    bool operator==(const Key&) const = default;
};

size_t hashOf(const Key& k) {
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : {static_cast<uint64_t>(k.x), static_cast<uint64_t>(k.y),
                       static_cast<uint64_t>(k.speedY), static_cast<uint64_t>(k.flags)}) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return static_cast<size_t>(h);
}

// The keys met in one level of the search. Open addressing in one array, emptied by a new
// round number instead of a sweep: a level inserts hundreds of keys, and a node-based set
// spent more time allocating than the search spent stepping.
class KeySet {
public:
    // Forgets every key; room for `count` keys at most half full.
    void startRound(size_t count) {
        size_t wanted = 16;
        while (wanted < 2 * count) wanted *= 2;
        if (wanted > slots_.size() || round_ == UINT32_MAX) {
            slots_.assign(std::max(wanted, slots_.size()), Slot{});
            round_ = 0;
        }
        ++round_;
    }
    // Whether `key` is new in this round (and now met).
    bool insert(const Key& key) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.round != round_) {
                slot = {key, round_};
                return true;
            }
            if (slot.key == key) return false;
        }
    }

private:
    struct Slot {
        Key key{};
        uint32_t round = 0;  // the round that filled it; any other means empty
    };
    std::vector<Slot> slots_;
    uint32_t round_ = 0;
};

// std::llround(v * 1e6) without the library call (the search rounds three values for every
// runner it meets). The cast truncates; the remainder is exact, so halves round away from
// zero just as llround does. World coordinates stay far below the 2^53 where this would part.
int64_t fine(double v) {
    double scaled = v * 1e6;
    auto whole = static_cast<int64_t>(scaled);
    double rest = scaled - static_cast<double>(whole);
    if (rest >= 0.5) {
        ++whole;
    } else if (rest <= -0.5) {
        --whole;
    }
    return whole;
}

Key keyOf(const RunView::Runner& r) {
    bool grounded = r.running && r.canJump && r.y == Hero::groundY && r.speedY <= 0;
    int flags =
        (r.canJump ? 1 : 0) | (r.running ? 2 : 0) | (r.isOnBelt ? 4 : 0) | ((r.belt + 1) << 3);
    return {fine(r.x), fine(r.y), grounded ? 0 : fine(r.speedY), flags};
}

// The edges of all of a kind of thing together. A box that misses them misses each one; most
// steps of a search (in the air above the belts and spikes, or between them) do.
struct Extent {
    bool empty = true;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;

    template <class Things>
    explicit Extent(const Things& things) {
        for (const auto& t : things) {
            // The same edges engine::Rect::intersects compares, so that the test is exact.
            double x0 = t.rect.minX(), x1 = t.rect.maxX(), y0 = t.rect.minY(), y1 = t.rect.maxY();
            minX = empty ? x0 : std::min(minX, x0);
            maxX = empty ? x1 : std::max(maxX, x1);
            minY = empty ? y0 : std::min(minY, y0);
            maxY = empty ? y1 : std::max(maxY, y1);
            empty = false;
        }
    }
    bool missedBy(const engine::Rect& box) const {
        return empty || box.maxX() < minX || maxX < box.minX() || box.maxY() < minY ||
               maxY < box.minY();
    }
};

// What a step tests the runner against.
struct Obstacles {
    const RunView& view;
    Extent spikes{view.spikes};
    Extent belts{view.belts};

    explicit Obstacles(const RunView& v) : view(v) {}
};

// The body of RunPlanner::step, inline for the search, which steps every runner it meets.
[[gnu::always_inline]] inline RunPlanner::Step stepRunner(RunView::Runner& r, const Obstacles& o) {
    using Step = RunPlanner::Step;
    const RunView& view = o.view;
    double s =
        r.isOnBelt && r.belt >= 0 ? view.belts[r.belt].speedX * deltatime : r.speed * deltatime;
    r.x += s;
    r.speedY += r.g * deltatime;
    r.y += Hero::verticalStep(r.speedY);
    if (r.y <= Hero::groundY) {
        r.y = Hero::groundY;
        r.canJump = true;
        if (!r.running) {
            r.running = true;
            return Step::landed;
        }
    }
    engine::Rect box = Hero::rectAt(r.x, r.y, r.frameWidth);
    if (!o.spikes.missedBy(box)) {
        for (const auto& spike : view.spikes) {
            if (box.intersects(spike.rect)) return Step::dead;
        }
    }
    r.isOnBelt = false;
    r.belt = -1;
    if (!o.belts.missedBy(box)) {
        for (size_t i = 0; i < view.belts.size(); ++i) {
            if (box.intersects(view.belts[i].rect)) {
                r.isOnBelt = true;
                r.belt = static_cast<int>(i);
                break;
            }
        }
    }
    return Step::alive;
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
    r.running = hero.state == Hero::State::run;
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
    return stepRunner(r, Obstacles(view));
}

void RunPlanner::tap(RunView::Runner& r) {
    r.running = false;
    r.canJump = false;
    r.speedY = Hero::jumpSpeedY;
}

RunPlanner::Decision RunPlanner::decide(const RunView& view, int horizon) {
    // Every tap taken on the way to a node, as a chain through `taps`: the tick it follows
    // (0: now) and the tap before it.
    struct Tap {
        int tick;
        int before;
    };
    std::vector<Tap> taps;
    struct Node {
        RunView::Runner runner;
        bool tappedFirst;  // the choice made now, at the root
        int lastTap;       // index into taps, or -1
    };
    // Waiting goes first in every level, so that of two ways to the same state (and of two
    // equally good ends) the one that waits now is kept.
    std::vector<Node> level{{view.runner, false, -1}};
    if (view.runner.canJump) {
        taps.push_back({0, -1});
        level.push_back({view.runner, true, 0});
        tap(level.back().runner);
    }
    Decision best;
    best.endX = view.runner.x;
    // Two buffers, reused by every level: one the level, the other the next one in the making.
    std::vector<Node> next;
    KeySet seen;
    const Obstacles obstacles(view);
    const Node* chosen = nullptr;
    for (int t = 1; t <= horizon && !level.empty(); ++t) {
        next.clear();
        for (const Node& n : level) {
            next.push_back(n);
            if (stepRunner(next.back().runner, obstacles) == Step::dead) next.pop_back();
        }
        // A tap after this tick, wherever one would jump (the landing tick included).
        size_t stepped = next.size();
        for (size_t i = 0; i < stepped; ++i) {
            if (!next[i].runner.canJump) continue;
            next.push_back(next[i]);
            taps.push_back({t, next[i].lastTap});
            next.back().lastTap = static_cast<int>(taps.size()) - 1;
            tap(next.back().runner);
        }
        if (next.empty()) break;

        // Of the nodes with one future, the first keeps it.
        seen.startRound(next.size());
        size_t kept = 0;
        for (size_t i = 0; i < next.size(); ++i) {
            if (seen.insert(keyOf(next[i].runner))) next[kept++] = next[i];
        }
        next.resize(kept);
        // The new level keeps the root choices in order, waiting first, each in the order met.
        // The furthest is the first of the largest x in that order.
        level.clear();
        size_t furthest = 0;
        for (bool tapped : {false, true}) {
            for (const Node& n : next) {
                if (n.tappedFirst != tapped) continue;
                if (!level.empty() && n.runner.x > level[furthest].runner.x)
                    furthest = level.size();
                level.push_back(n);
            }
        }
        best.reached = t;
        chosen = &level[furthest];
    }
    best.lives = best.reached == horizon;
    if (best.lives) {
        // An end in the air counts only if that jump comes down alive: the horizon must not
        // hide a spike just beyond it.
        const Node* furthest = nullptr;
        for (const Node& n : level) {
            RunView::Runner r = n.runner;
            Step s = Step::alive;
            while (!r.canJump && s != Step::dead) s = stepRunner(r, obstacles);
            if (s == Step::dead) continue;
            if (!furthest || n.runner.x > furthest->runner.x) furthest = &n;
        }
        if (furthest) chosen = furthest;
    }
    if (chosen) {
        best.tap = chosen->tappedFirst;
        best.endX = chosen->runner.x;
        best.schedule.assign(static_cast<size_t>(best.reached) + 1, false);
        for (int i = chosen->lastTap; i >= 0; i = taps[static_cast<size_t>(i)].before)
            best.schedule[static_cast<size_t>(taps[static_cast<size_t>(i)].tick)] = true;
    }
    return best;
}

}  // namespace game
