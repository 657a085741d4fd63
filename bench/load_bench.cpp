// Loading the game's ten sprite sheets through the frame cache (description parsing, PNG
// decoding, conversion) against decoding the same PNGs with IMG_Load alone, side by side in
// one run with the caches cleared between repetitions. Prints cache time / decode time.
#include "engine/core/Assets.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr const char* kSheets[] = {
    "gameui/yidianqianpao", "gameui/yidianshache", "gameui/yidianqianchong", "gameui/wushi",
    "gameui/kulou",         "gameui/xue",          "gameui/xueyepenjian",    "gameui/yindiantiao",
    "gameui/jiasu",         "gameui/jiansu"};
constexpr int kRuns = 15;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    Assets::addSearchPath("res/");
    std::vector<std::string> pngs;
    for (const char* sheet : kSheets) {
        auto png = Assets::resolve(std::string(sheet) + ".png");
        if (!png || !Assets::resolve(std::string(sheet) + ".plist")) {
            std::fprintf(
                stderr,
                "load_bench: %s.plist/.png not found under res/ (the build generates them)\n",
                sheet);
            // The other benchmarks still run.
            return 0;
        }
        pngs.push_back(*png);
    }

    auto loadSheets = [] {
        SpriteFrameCache::clear();
        ImageCache::clear();
        auto t0 = std::chrono::steady_clock::now();
        int frames = 0;
        for (const char* sheet : kSheets)
            frames += SpriteFrameCache::addSpriteFrames(std::string(sheet) + ".plist",
                                                        std::string(sheet) + ".png");
        double t = seconds(t0);
        if (frames == 0) std::fprintf(stderr, "load_bench: no frames were loaded\n");
        return t;
    };
    auto decodeOnly = [&] {
        std::vector<SDL_Surface*> surfaces;
        auto t0 = std::chrono::steady_clock::now();
        for (const auto& png : pngs) surfaces.push_back(IMG_Load(png.c_str()));
        double t = seconds(t0);
        for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
        return t;
    };

    loadSheets();  // warm the file system cache for both
    decodeOnly();
    std::vector<double> cached, decoded;
    for (int run = 0; run < kRuns; ++run) {
        // Each goes first in turn.
        if (run % 2) {
            decoded.push_back(decodeOnly());
            cached.push_back(loadSheets());
        } else {
            cached.push_back(loadSheets());
            decoded.push_back(decodeOnly());
        }
    }
    SpriteFrameCache::clear();
    ImageCache::clear();
    std::printf("load.sheets_vs_decode: %.3f ratio\n", median(cached) / median(decoded));
    return 0;
}
