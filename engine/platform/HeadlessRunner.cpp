#include "engine/platform/HeadlessRunner.h"

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <cmath>

namespace engine {

void HeadlessRunner::run(const HeadlessOptions& options, const Shooter& shoot) {
    Director& d = Director::get();
    // Network answers at fixed simulated instants, whatever the frame rate and the wall time.
    HttpClient::get().setDelivery(HttpClient::Delivery::AtStartInstant);
    auto shots = options.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
    size_t nextShot = 0;
    const Micros until = toMicros(options.until);
    const double fps = std::max(1, options.fps);
    for (int64_t frame = 1; !Application::quitRequested(); ++frame) {
        // Frame times from the frame number, so that they never drift.
        Micros t = std::min<Micros>(
            until, static_cast<Micros>(std::llround(static_cast<double>(frame) * 1e6 / fps)));
        while (nextShot < shots.size() && toMicros(shots[nextShot].time) <= t) {
            d.advanceTo(std::max(d.now(), toMicros(shots[nextShot].time)));
            if (shoot) shoot(shots[nextShot].path);
            ++nextShot;
            if (Application::quitRequested()) return;
        }
        d.advanceTo(t);
        if (options.afterFrame) options.afterFrame(t);
        if (t >= until) break;
    }
}

}  // namespace engine
