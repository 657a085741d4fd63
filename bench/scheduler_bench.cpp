// The scheduler under load: N nodes, each with a periodic update of 0.016 s and a frame
// animation, for 60 simulated seconds. Prints simulated seconds per wall second, the cost
// per event, and how that cost grows from 1,000 to 10,000 live timers; and the cost per event
// against a plain binary heap doing the same events, side by side: once as the game has them
// (updates registered together share their instants) and once with every timer's period a
// microsecond apart from the others', so that almost no two events share an instant.
#include "engine/action/Actions.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "game/GameDescription.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <queue>
#include <vector>

using namespace engine;

namespace {

struct Result {
    double simPerWall;
    double nsPerEvent;
};

// The update period and the animation's frame delay of node i, in µs; `distinct` spreads
// them a microsecond apart from node to node.
Micros updatePeriod(int i, bool distinct) {
    return 16000 + (distinct ? i : 0);
}
Micros framePeriod(int i, bool distinct) {
    return 20000 + 1000 * (i % 7) + (distinct ? i : 0);
}

Result run(int nodes, double simSeconds, bool distinct = false) {
    Director& d = Director::get();
    d.reset();
    auto scene = std::make_shared<Scene>();
    auto frame = SpriteFrame::wholeImage(std::make_shared<Image>("", nullptr));
    std::vector<std::shared_ptr<SpriteFrame>> frames(15, frame);
    long long sink = 0;
    for (int i = 0; i < nodes; ++i) {
        auto s = std::make_shared<Sprite>();
        s->schedule([&sink] { ++sink; }, toSeconds(updatePeriod(i, distinct)));
        s->runAction(actions::animateForever(frames, toSeconds(framePeriod(i, distinct))));
        scene->addChild(s);
    }
    d.runWithScene(scene);
    uint64_t before = d.clock().eventsRun();
    auto t0 = std::chrono::steady_clock::now();
    for (Micros t = 16667; t <= toMicros(simSeconds); t += 16667) d.advanceTo(t);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    uint64_t events = d.clock().eventsRun() - before;
    d.reset();
    return {simSeconds / wall, wall * 1e9 / static_cast<double>(events)};
}

// The same stream of events on a plain binary heap of (time, order, timer) with nothing
// else: what any scheduler must pay at least. Each node's update every 16 ms and its
// animation's frame switch at its own delay, as above.
double plainHeapNsPerEvent(int nodes, double simSeconds, bool distinct = false) {
    struct Event {
        Micros at;
        uint64_t seq;
        uint32_t timer;
    };
    struct Later {
        bool operator()(const Event& a, const Event& b) const {
            return a.at != b.at ? a.at > b.at : a.seq > b.seq;
        }
    };
    std::vector<Micros> period;
    for (int i = 0; i < nodes; ++i) {
        period.push_back(updatePeriod(i, distinct));
        period.push_back(framePeriod(i, distinct));
    }
    std::vector<uint32_t> frame(period.size(), 0);
    std::priority_queue<Event, std::vector<Event>, Later> heap;
    uint64_t seq = 0;
    for (uint32_t t = 0; t < period.size(); ++t) heap.push({period[t], seq++, t});
    long long sink = 0, events = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (Micros frameTime = 16667; frameTime <= toMicros(simSeconds); frameTime += 16667) {
        while (heap.top().at <= frameTime) {
            Event e = heap.top();
            heap.pop();
            if (e.timer % 2 == 0) {
                ++sink;
            } else {
                frame[e.timer] = (frame[e.timer] + 1) % 15;
            }
            ++events;
            heap.push({e.at + period[e.timer], seq++, e.timer});
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (sink < 0) std::printf("%lld\n", sink);  // keeps the work
    return wall * 1e9 / static_cast<double>(events);
}

}  // namespace

int main() {
    engine::Application::describe(game::gameDescription());
    // The engine and the plain heap take turns, three times each; the fastest of each counts.
    double engineNs = 1e18, heapNs = 1e18;
    for (int i = 0; i < 3; ++i) {
        engineNs = std::min(engineNs, run(10000, 20).nsPerEvent);
        heapNs = std::min(heapNs, plainHeapNsPerEvent(10000, 20));
    }
    Result big = run(10000, 60);
    Result small = run(1000, 60);
    double distinctEngineNs = 1e18, distinctHeapNs = 1e18;
    for (int i = 0; i < 3; ++i) {
        distinctEngineNs = std::min(distinctEngineNs, run(10000, 20, true).nsPerEvent);
        distinctHeapNs = std::min(distinctHeapNs, plainHeapNsPerEvent(10000, 20, true));
    }
    std::printf("scheduler.n10000.sim_seconds_per_wall_second: %.2f ratio\n", big.simPerWall);
    std::printf("scheduler.n10000.cost_per_event: %.1f ns\n", big.nsPerEvent);
    std::printf("scheduler.n1000.cost_per_event: %.1f ns\n", small.nsPerEvent);
    // With a heap the cost grows with log(timers): ~1.3x for 10x the timers, not 10x.
    std::printf("scheduler.cost_growth_n10000_vs_n1000: %.2f ratio\n",
                big.nsPerEvent / small.nsPerEvent);
    std::printf("scheduler.plain_heap.n10000.cost_per_event: %.1f ns\n", heapNs);
    std::printf("scheduler.cost_vs_plain_heap.n10000: %.2f ratio\n", engineNs / heapNs);
    std::printf("scheduler.distinct_instants.n10000.cost_per_event: %.1f ns\n", distinctEngineNs);
    std::printf("scheduler.distinct_instants.plain_heap.n10000.cost_per_event: %.1f ns\n",
                distinctHeapNs);
    std::printf("scheduler.distinct_instants.cost_vs_plain_heap.n10000: %.2f ratio\n",
                distinctEngineNs / distinctHeapNs);
    return 0;
}
