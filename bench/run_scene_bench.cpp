// Draw calls of a typical frame of a run: the backdrop, bands, ground, belts, spikes, the
// runner and the score label, 3 s into a run, through the same renderer the window uses.
#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/platform/Screenshot.h"
#include "game/GameDescription.h"
#include "game/GameModule.h"
#include "game/Music.h"
#include "gameScene/GameScene.h"

#include <SDL.h>

#include <cstdio>

int main() {
    engine::Application::describe(game::gameDescription());
    engine::Random::seed(3);
    engine::Assets::addSearchPath("res/");
    game::Music::init();
    game::loadAllSheets();
    auto& director = engine::Director::get();
    director.runWithScene(engine::Node::create<gameScene::GameScene>());
    director.advanceTo(engine::toMicros(3.0));
    int batches = 0;
    SDL_Surface* frame = engine::renderToSurface(1136, 640, &batches);
    if (!frame) return 1;
    SDL_FreeSurface(frame);
    std::printf("draw.run_scene_batches_per_frame: %d batches\n", batches);
    return 0;
}
