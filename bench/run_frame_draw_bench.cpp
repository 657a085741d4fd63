// What a run frame costs to draw with SDL's software renderer (the window's renderer where
// there is no GPU): the engine drawing a real frame of a run (backdrop, bands, ground,
// belts, spikes, runner, label) against the same rectangles sent one by one with
// SDL_RenderCopy, the cheapest way SDL has to draw them, side by side in one run.
#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/platform/FixedWidthScaling.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "game/GameDescription.h"
#include "game/GameModule.h"
#include "game/Music.h"
#include "gameScene/GameScene.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

using namespace engine;

namespace {

// The recorder's vertical flip and the target surface share this height; with different values the
// replay would land off its place.
constexpr int kWidth = 1136, kHeight = 640;
// Odd, so that the median is the value of one measured run: of 7 sorted times it takes index 3.
constexpr int kRuns = 7;
constexpr int kFramesPerRun = 20;

// One rectangle of a frame as SDL_RenderCopy takes it.
struct Copy {
    const Image* image = nullptr;  // null: a colour fill
    SDL_Rect source{};
    SDL_FRect target{};
    Color4B color;
};

// Records what the tree draws, as rectangles in output pixels.
class Recorder : public Renderer {
public:
    // In drawing order, which the replay needs because later rectangles blend over earlier ones.
    // The image pointers are borrowed, so the images have to outlive the last replay.
    std::vector<Copy> copies;
    int notUpright = 0;

    void drawQuad(const Image& image, const Quad& q, Color4B color) override {
        if (color.a == 0 || image.width() == 0) return;
        Copy c;
        c.image = &image;
        // Texture coordinates are fractions of the image and become whole pixels here: in an image
        // 200 wide, u from 0.25 to 0.75 gives x 50 and width 100. The source's top comes from v[3]
        // and its bottom from v[0].
        c.source = {static_cast<int>(std::lround(q.u[0] * image.width())),
                    static_cast<int>(std::lround(q.v[3] * image.height())),
                    static_cast<int>(std::lround((q.u[1] - q.u[0]) * image.width())),
                    static_cast<int>(std::lround((q.v[0] - q.v[3]) * image.height()))};
        add(c, q.corner, color);
    }
    void fillQuad(const Vec2 corner[4], Color4B color) override {
        if (color.a == 0) return;
        add(Copy{}, corner, color);
    }
    void pushClip(const Rect&) override {}
    void popClip() override {}

private:
    void add(Copy c, const Vec2 corner[4], Color4B color) {
        if (corner[0].x != corner[3].x || corner[0].y != corner[1].y || c.source.w <= 0 ||
            c.source.h < 0) {
            ++notUpright;
            return;
        }
        // The engine's y grows upwards and SDL's downwards, so the top edge, corner 3, is
        // subtracted from the height: corners at y 0 and 40 give a target at y 600, 40 high.
        c.target = {static_cast<float>(corner[0].x), static_cast<float>(kHeight - corner[3].y),
                    static_cast<float>(corner[1].x - corner[0].x),
                    static_cast<float>(corner[3].y - corner[0].y)};
        c.color = color;
        copies.push_back(c);
    }
};

SDL_Texture* textureOf(SDL_Renderer* r, SDL_Surface* s) {
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    // Uploaded without conversion, so the surface's pixels have to be in the texture's own RGBA32
    // format already.
    SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch);
    // SDL creates textures with blending off; without this, transparent pixels would overwrite
    // what lies beneath.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    engine::Application::describe(game::gameDescription());
    // A fixed seed, set before the scene exists, so that the random draws repeat from one
    // benchmark run to the next.
    Random::seed(3);
    Assets::addSearchPath("res/");
    game::Music::init();
    game::loadAllSheets();
    Director& director = Director::get();
    director.setVisibleSize(fixedWidthVisibleSize(kWidth, kHeight));
    director.runWithScene(Node::create<gameScene::GameScene>());
    // The director is not advanced after this, so the recording and the timed frames all show the
    // scene at 3 s.
    director.advanceTo(toMicros(3.0));

    Recorder recorder;
    director.draw(recorder);

    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    std::map<const Image*, SDL_Texture*> textures;
    // One texture per distinct image, made before any timing. An image without a surface gets
    // none, and copyFrame skips its rectangles.
    for (const Copy& c : recorder.copies) {
        if (c.image && !textures.count(c.image) && c.image->surface())
            textures[c.image] = textureOf(r, c.image->surface());
    }
    auto copyFrame = [&] {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Copy& c : recorder.copies) {
            if (!c.image) {
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRectF(r, &c.target);
                continue;
            }
            SDL_Texture* t = textures[c.image];
            if (!t) continue;
            // Rectangles of the same image share a texture, so tint and alpha are set for each;
            // otherwise the previous rectangle's would carry over.
            SDL_SetTextureColorMod(t, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(t, c.color.a);
            SDL_RenderCopyF(r, t, &c.source, &c.target);
        }
        // SDL may only queue draw calls; the flush makes the drawing itself fall within the
        // measured time. engineFrame ends the same way.
        SDL_RenderFlush(r);
    };
    auto renderer = std::make_unique<SdlRenderer>(r);
    auto engineFrame = [&] {
        renderer->beginFrame(director.getVisibleSize());
        renderer->clear({0, 0, 0, 255});
        director.draw(*renderer);
        renderer->endFrame();
        SDL_RenderFlush(r);
    };
    engineFrame();  // uploads the textures
    copyFrame();

    std::vector<double> engineTimes, copyTimes;
    // Adds one average per call, in seconds per frame: 20 frames in 0.05 s add 0.0025.
    auto timed = [](const auto& frame, std::vector<double>& into) {
        auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerRun; ++f) frame();
        into.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
            kFramesPerRun);
    };
    for (int run = 0; run < kRuns; ++run) {
        // Each goes first in turn, so that neither always finds the caches warm.
        if (run % 2) {
            timed(copyFrame, copyTimes);
            timed(engineFrame, engineTimes);
        } else {
            timed(engineFrame, engineTimes);
            timed(copyFrame, copyTimes);
        }
    }
    double engineMs = 1e3 * median(engineTimes), copyMs = 1e3 * median(copyTimes);
    if (recorder.notUpright)
        std::fprintf(stderr, "run_frame_draw_bench: %d quads of the frame are not upright\n",
                     recorder.notUpright);

    director.reset();
    // The engine's renderer and the textures go before the SDL renderer, since SDL_DestroyRenderer
    // also frees the textures made with it. The surface goes last because that renderer draws into
    // it.
    renderer.reset();
    for (auto& [image, t] : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);

    std::printf("draw.run_frame.quads: %zu quads\n", recorder.copies.size());
    std::printf("draw.run_frame.engine_ms: %.2f ms\n", engineMs);
    std::printf("draw.run_frame.rendercopy_ms: %.2f ms\n", copyMs);
    std::printf("draw.run_frame_vs_rendercopy: %.3f ratio\n", engineMs / copyMs);
    return 0;
}
