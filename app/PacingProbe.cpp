#include "app/PacingProbe.h"

#include "engine/core/Director.h"
#include "game/Hero.h"
#include "game/RunState.h"
#include "gameScene/GameLayer.h"
#include "gameScene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace app {

namespace {
constexpr engine::Micros kTick = 16000;
}

void PacingProbe::frame(engine::Micros t) {
    auto* scene = dynamic_cast<gameScene::GameScene*>(engine::Director::get().getRunningScene());
    const gameScene::GameLayer* layer = scene ? scene->gameLayer.get() : nullptr;
    const game::Hero* hero = layer ? layer->hero.get() : nullptr;
    Sample s;
    // The run on, the runner off every belt, and the world layer's last two steps regular
    // ticks of the normal speed. Whether the next step comes on time is known only later.
    s.normal = hero && game::runState().gameRun && !hero->isOnBelt && layer->isStepping() &&
               layer->stepSpan() == kTick &&
               std::abs(layer->stepMotion().x + hero->normalSpeed * game::deltatime) < 1e-9 &&
               std::abs(layer->previousStepMotion().x - layer->stepMotion().x) < 1e-9;
    if (layer) {
        s.drawn = layer->drawnPosition(t).x;
        s.exact = layer->getPositionX();
    }
    s.stepAt = layer && layer->isStepping() ? layer->lastStepAt() : -1;
    s.span = layer ? layer->stepSpan() : 0;
    samples_.push_back(s);
}

void PacingProbe::tally(std::vector<double>& drawn, std::vector<double>& exact) const {
    // Every step instant the frames saw: a frame's own step, and the one before it.
    std::set<engine::Micros> steps;
    for (const Sample& s : samples_) {
        if (s.stepAt < 0) continue;
        steps.insert(s.stepAt);
        if (s.span > 0) steps.insert(s.stepAt - s.span);
    }
    auto onTime = [&](engine::Micros at) {
        auto next = steps.upper_bound(at);
        return next != steps.end() && *next - at == kTick;
    };
    for (size_t i = 1; i < samples_.size(); ++i) {
        const Sample& a = samples_[i - 1];
        const Sample& b = samples_[i];
        if (!a.normal || !b.normal) continue;
        // Every step between the two frames, and the one after the second, came on time.
        bool regular = true;
        for (auto it = steps.find(a.stepAt); regular && it != steps.end() && *it <= b.stepAt; ++it)
            regular = onTime(*it);
        if (!regular) continue;
        drawn.push_back(std::abs(b.drawn - a.drawn));
        exact.push_back(std::abs(b.exact - a.exact));
    }
}

double PacingProbe::ratio(const std::vector<double>& steps) {
    if (steps.empty()) return 0;
    auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
    if (*lo < 1e-9) return kUnbounded;
    return std::min(kUnbounded, *hi / *lo);
}

std::string PacingProbe::report() const {
    std::vector<double> drawn, exact;
    tally(drawn, exact);
    char line[160];
    std::snprintf(line, sizeof line,
                  "pacing at %d Hz: motion unevenness %.3f, without interpolation %.3f, over %zu "
                  "frames",
                  hz_, ratio(drawn), ratio(exact), drawn.size());
    return line;
}

double PacingProbe::unevenness() const {
    std::vector<double> drawn, exact;
    tally(drawn, exact);
    return ratio(drawn);
}

double PacingProbe::unevennessWithoutInterpolation() const {
    std::vector<double> drawn, exact;
    tally(drawn, exact);
    return ratio(exact);
}

}  // namespace app
