#include "engine/platform/Screenshot.h"

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/platform/FixedWidthScaling.h"
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

SDL_Surface* renderToSurface(int width, int height, int* batches) {
    if (width <= 0 || height <= 0) {
        Console::write("screenshot size must be positive, not " + std::to_string(width) + "x" +
                       std::to_string(height));
        return nullptr;
    }
    Director& director = Director::get();
    director.setVisibleSize(fixedWidthVisibleSize(width, height));
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* software = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!software) {
        Console::write(std::string("screenshot cannot be drawn: ") + SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        SdlRenderer renderer(software);
        renderer.beginFrame(director.getVisibleSize());
        renderer.clear({0, 0, 0, 255});
        director.draw(renderer);
        renderer.endFrame();
        SDL_RenderFlush(software);
        if (batches) *batches = renderer.batchCount();
    }
    SDL_DestroyRenderer(software);
    return surface;
}

bool renderScreenshot(const std::string& pngPath, int width, int height) {
    SDL_Surface* surface = renderToSurface(width, height, nullptr);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, pngPath.c_str()) == 0;
    if (!ok)
        Console::write("screenshot cannot be written: " + pngPath + " (" + IMG_GetError() + ")");
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
