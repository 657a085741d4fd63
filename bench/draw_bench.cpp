// Drawing N sprites of one atlas into a software render target: the engine (tree walk,
// transforms, batching) against a hand-written loop that sends the same quads with one
// SDL_RenderGeometry call, side by side in one run. Prints engine time / raw time.
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/render/SdlRenderer.h"
#include "game/GameDescription.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

using namespace engine;

namespace {

// The size of the render target and also the director's visible size, so one scene unit is one
// pixel.
constexpr int kWidth = 1136, kHeight = 640;
constexpr int kCell = 32;  // atlas frames are 32x32, 8 by 8 in a 256x256 image
// Odd, so the median is a run that was really measured: the fourth of seven.
constexpr int kRuns = 7;

struct Placement {
    Vec2 position;
    double rotation;  // degrees, clockwise
    uint8_t opacity;
    int frame;
};

// The fixed seed gives the same sprites in every run, so figures can be compared. Each sprite
// takes five numbers in a fixed order, so a shorter list is the start of a longer one.
std::vector<Placement> placements(int n) {
    std::vector<Placement> out;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits over 2^24 give a value from 0 up to but not including 1, so a frame
        // number stays within 0 to 63 and a position inside the target.
        return (seed >> 8) / static_cast<double>(1 << 24);
    };
    for (int i = 0; i < n; ++i) {
        out.push_back({{next() * kWidth, next() * kHeight},
                       next() * 360,
                       static_cast<uint8_t>(64 + next() * 191),
                       static_cast<int>(next() * 64)});
    }
    return out;
}

SDL_Surface* makeAtlas() {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, 8 * kCell, 8 * kCell, 32, SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < 64; ++i) {
        // Each cell keeps a clear border of 2 pixels, so linear filtering at a frame's edge does
        // not pick up its neighbour's colour. Frame 9 is filled from (34, 34), 28 by 28.
        SDL_Rect r{(i % 8) * kCell + 2, (i / 8) * kCell + 2, kCell - 4, kCell - 4};
        SDL_FillRect(s, &r,
                     SDL_MapRGBA(s->format, static_cast<Uint8>(40 * i),
                                 static_cast<Uint8>(255 - 3 * i), 128, 220));
    }
    return s;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Takes the upper of the two middle values when the count is even; `v` must not be empty. It
    // is a copy, so the caller's order stays.
    return v[v.size() / 2];
}

// The same quads as a sprite of that frame would give, corners computed per frame.
void rawFrame(SDL_Renderer* r, SDL_Texture* atlas, const std::vector<Placement>& ps,
              std::vector<SDL_Vertex>& verts, std::vector<int>& idx) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    verts.clear();
    idx.clear();
    const float texel = 1.0f / (8 * kCell);
    for (const Placement& p : ps) {
        double a = p.rotation * std::numbers::pi / 180;
        double c = std::cos(a), s = std::sin(a);
        // Frame 9 is column 1, row 1: u0 and v0 are 32/256 = 0.125, u1 and v1 are 0.25.
        float u0 = static_cast<float>((p.frame % 8) * kCell) * texel,
              v0 = static_cast<float>((p.frame / 8) * kCell) * texel;
        float u1 = u0 + kCell * texel, v1 = v0 + kCell * texel;
        const double lx[4] = {-kCell / 2.0, kCell / 2.0, kCell / 2.0, -kCell / 2.0};
        const double ly[4] = {-kCell / 2.0, -kCell / 2.0, kCell / 2.0, kCell / 2.0};
        // Corners run from bottom left, counter-clockwise with y upwards. Image rows run
        // downwards, so the bottom corners take v1.
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v1, v1, v0, v0};
        int base = static_cast<int>(verts.size());
        for (int k = 0; k < 4; ++k) {
            // A clockwise turn with y upwards: at 90 degrees the corner (-16, -16) goes to (-16,
            // 16), from bottom left to top left.
            double x = p.position.x + lx[k] * c + ly[k] * s;
            double y = p.position.y - lx[k] * s + ly[k] * c;
            SDL_Vertex v;
            // SDL counts y from the top, the placements from the bottom, hence the flip.
            v.position = {static_cast<float>(x), static_cast<float>(kHeight - y)};
            v.color = {255, 255, 255, p.opacity};
            v.tex_coord = {us[k], vs[k]};
            verts.push_back(v);
        }
        // Two triangles share the diagonal from corner 0 to corner 2. The second sprite, with base
        // 4, adds 4, 5, 6, 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    SDL_RenderGeometry(r, atlas, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
    // SDL may queue draw commands; the flush makes the drawing happen inside the measured time.
    // The engine's frame ends the same way.
    SDL_RenderFlush(r);
}

// Draws the same placements both ways through one SDL software renderer and gives engine time over
// raw time; above 1 the engine is slower. Everything is set up and drawn once before the clock
// starts, so uploads and first allocations are not measured.
double ratioFor(int n, int framesPerRun) {
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* atlasSurface = makeAtlas();
    // Made as the engine makes its textures, so that both sample the same way.
    SDL_Texture* rawAtlas = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                              atlasSurface->w, atlasSurface->h);
    SDL_UpdateTexture(rawAtlas, nullptr, atlasSurface->pixels, atlasSurface->pitch);
    SDL_SetTextureBlendMode(rawAtlas, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(rawAtlas, SDL_ScaleModeLinear);
    auto atlas = std::make_shared<Image>(
        "atlas", SDL_ConvertSurfaceFormat(atlasSurface, SDL_PIXELFORMAT_RGBA32, 0));

    Director& d = Director::get();
    // The director is shared by both calls from main, so each starts and ends with a reset.
    d.reset();
    d.setVisibleSize({kWidth, kHeight});
    auto scene = std::make_shared<Scene>();
    auto ps = placements(n);
    for (const Placement& p : ps) {
        auto frame = std::make_shared<SpriteFrame>();
        frame->image = atlas;
        // The same cell as in rawFrame, in pixels rather than texture fractions.
        frame->rect = {static_cast<double>((p.frame % 8) * kCell),
                       static_cast<double>((p.frame / 8) * kCell), kCell, kCell};
        frame->sourceSize = {kCell, kCell};
        auto s = std::make_shared<Sprite>(frame);
        s->setPosition(p.position);
        s->setRotation(p.rotation);
        s->setOpacity(p.opacity);
        scene->addChild(s);
    }
    d.runWithScene(scene);
    d.advanceTo(0);

    auto renderer = std::make_unique<SdlRenderer>(r);
    auto engineFrame = [&] {
        renderer->beginFrame(d.getVisibleSize());
        renderer->clear({0, 0, 0, 255});
        d.draw(*renderer);
        renderer->endFrame();
        SDL_RenderFlush(r);
    };
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    // Room for 4 vertices and 6 indices a sprite, 40000 and 60000 for 10000 sprites. Clearing
    // keeps the capacity, so rawFrame does not allocate for them while timed.
    verts.reserve(4 * ps.size());
    idx.reserve(6 * ps.size());
    engineFrame();  // uploads the atlas
    rawFrame(r, rawAtlas, ps, verts, idx);
    // The raw side sends one draw call; with more than one batch the engine would be doing a
    // different job. It is only reported, and the measurement goes on.
    if (renderer->batchCount() != 1)
        std::fprintf(stderr, "draw_bench: %d batches for one atlas\n", renderer->batchCount());

    std::vector<double> engineTimes, rawTimes;
    for (int run = 0; run < kRuns; ++run) {
        // Each goes first in turn, so that neither always finds the caches warm.
        auto timeEngine = [&] {
            auto t0 = std::chrono::steady_clock::now();
            for (int f = 0; f < framesPerRun; ++f) engineFrame();
            engineTimes.push_back(seconds(std::chrono::steady_clock::now() - t0));
        };
        auto timeRaw = [&] {
            auto t0 = std::chrono::steady_clock::now();
            for (int f = 0; f < framesPerRun; ++f) rawFrame(r, rawAtlas, ps, verts, idx);
            rawTimes.push_back(seconds(std::chrono::steady_clock::now() - t0));
        };
        // With seven runs the engine goes first in four and the raw loop in three.
        if (run % 2) {
            timeRaw();
            timeEngine();
        } else {
            timeEngine();
            timeRaw();
        }
    }
    d.reset();
    // The engine's textures go before the SDL renderer that owns them.
    renderer.reset();
    SDL_DestroyTexture(rawAtlas);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(atlasSurface);
    SDL_FreeSurface(target);
    if (std::getenv("PLIMZO_BENCH_VERBOSE")) {
        std::fprintf(stderr, "n%d: engine %.2f ms, raw %.2f ms a frame\n", n,
                     1e3 * median(engineTimes) / framesPerRun,
                     1e3 * median(rawTimes) / framesPerRun);
    }
    // Both sides draw the same number of frames in a run, so the count cancels out. The median
    // keeps a single disturbed run from moving the result.
    return median(engineTimes) / median(rawTimes);
}

}  // namespace

int main() {
    engine::Application::describe(game::gameDescription());
    // Fewer sprites get more frames, so that a timed run is long enough to measure: 100 x 150 is
    // 15000 sprites, 10000 x 3 is 30000.
    double small = ratioFor(100, 150);
    double big = ratioFor(10000, 3);
    std::printf("draw.engine_vs_raw.n100: %.3f ratio\n", small);
    std::printf("draw.engine_vs_raw.n10000: %.3f ratio\n", big);
    return 0;
}
