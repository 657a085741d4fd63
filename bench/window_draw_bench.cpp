// What a window's frame costs to draw with SDL's software renderer at three window sizes: a
// real frame of a run drawn and presented in a window of the design size (1136 x 640) and in
// ones of three quarters and half of it (852 x 480, 568 x 320), the same window resized
// between turns, side by side in one run. SDL's dummy video driver: its window surface lives
// in main memory, so the figure is the drawing alone. Prints each smaller window's time over
// the design size's.
#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/platform/SdlPlatform.h"
#include "game/GameDescription.h"
#include "game/GameModule.h"
#include "game/Music.h"
#include "gameScene/GameScene.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace engine;

namespace {

constexpr int kRuns = 9;
constexpr int kFramesPerRun = 20;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void resize(SdlPlatform& platform, int w, int h) {
    SDL_SetWindowSize(platform.window(), w, h);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = w;
    e.window.data2 = h;
    platform.handleEvent(e, 0);
}

// Seconds a frame, over kFramesPerRun frames after one that is not counted.
double timedFrames(SdlPlatform& platform) {
    platform.drawFrame();
    SDL_RenderPresent(platform.sdlRenderer());
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFramesPerRun; ++f) {
        platform.drawFrame();
        SDL_RenderPresent(platform.sdlRenderer());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
           kFramesPerRun;
}

}  // namespace

int main() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Application::describe(game::gameDescription());
    // The game's console lines (the renderer's, at opening) are not figures.
    Console::setSink([](std::string_view) {});
    Random::seed(3);
    Assets::addSearchPath("res/");
    SdlPlatform platform;
    if (!platform.open({1136, 640, false, false})) return 1;
    game::Music::init();
    game::loadAllSheets();
    Director& director = Director::get();
    director.runWithScene(Node::create<gameScene::GameScene>());
    director.advanceTo(toMicros(3.0));

    struct Window {
        int w, h;
        std::vector<double> times;
    };
    Window design{1136, 640, {}}, small{852, 480, {}}, half{568, 320, {}};
    for (int run = 0; run < kRuns; ++run) {
        // Each goes first in turn, so that none always finds the caches warm.
        std::vector<Window*> order = {&design, &small, &half};
        std::rotate(order.begin(), order.begin() + run % 3, order.end());
        for (Window* w : order) {
            resize(platform, w->w, w->h);
            w->times.push_back(timedFrames(platform));
        }
    }
    const double designMs = 1e3 * median(design.times), smallMs = 1e3 * median(small.times),
                 halfMs = 1e3 * median(half.times);
    director.reset();
    std::printf("draw.window_frame_ms.design.software: %.2f ms\n", designMs);
    std::printf("draw.window_frame_ms.small.software: %.2f ms\n", smallMs);
    std::printf("draw.small_window_vs_design.software: %.3f ratio\n", smallMs / designMs);
    std::printf("draw.window_frame_ms.half.software: %.2f ms\n", halfMs);
    std::printf("draw.half_window_vs_design.software: %.3f ratio\n", halfMs / designMs);
    return 0;
}
