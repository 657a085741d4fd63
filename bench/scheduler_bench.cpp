// The scheduler under load: N nodes, each with a periodic update of 0.016 s and a frame
// animation, for 60 simulated seconds. Prints simulated seconds per wall second, the cost
// per event, and how that cost grows from 1,000 to 10,000 live timers.
#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

#include <chrono>
#include <cstdio>

using namespace engine;

namespace {

struct Result {
    double simPerWall;
    double nsPerEvent;
};

Result run(int nodes, double simSeconds) {
    Director& d = Director::get();
    d.reset();
    auto scene = std::make_shared<Scene>();
    auto frame = SpriteFrame::wholeImage(std::make_shared<Image>("", nullptr));
    std::vector<std::shared_ptr<SpriteFrame>> frames(15, frame);
    long long sink = 0;
    for (int i = 0; i < nodes; ++i) {
        auto s = std::make_shared<Sprite>();
        s->schedule([&sink] { ++sink; }, 0.016);
        s->runAction(actions::animateForever(frames, 0.02 + 0.001 * (i % 7)));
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

}  // namespace

int main() {
    Result big = run(10000, 60);
    Result small = run(1000, 60);
    std::printf("scheduler.n10000.sim_seconds_per_wall_second: %.2f ratio\n", big.simPerWall);
    std::printf("scheduler.n10000.cost_per_event: %.1f ns\n", big.nsPerEvent);
    std::printf("scheduler.n1000.cost_per_event: %.1f ns\n", small.nsPerEvent);
    // With a heap the cost grows with log(timers): ~1.3x for 10x the timers, not 10x.
    std::printf("scheduler.cost_growth_n10000_vs_n1000: %.2f ratio\n",
                big.nsPerEvent / small.nsPerEvent);
    return 0;
}
