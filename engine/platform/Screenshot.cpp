#include "engine/platform/Screenshot.h"

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/OutputFile.h"
#include "engine/platform/FixedWidthScaling.h"
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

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
    // A screen is opaque. SDL's rectangle copies blend the target's alpha too (a 253 where
    // half-transparent pixels fell on the opaque clear), which no display shows: the image
    // written is what the screen shows.
    auto* bytes = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) row[4 * x + 3] = 255;
    }
    return surface;
}

namespace {

// An SDL stream that appends whatever is written to a string: the PNG is made in memory, so
// that writing the file is ours and every error of it is seen (a full disk shows only at
// the close, which SDL's own file stream does not report).
size_t appendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    return count;
}

std::optional<std::string> encodePng(SDL_Surface* surface) {
    std::string bytes;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return std::nullopt;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = appendToString;
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    if (IMG_SavePNG_RW(surface, rw, 1) != 0) return std::nullopt;
    return bytes;
}

}  // namespace

bool renderScreenshot(const std::string& pngPath, int width, int height) {
    SDL_Surface* surface = renderToSurface(width, height, nullptr);
    if (!surface) return false;
    auto png = encodePng(surface);
    SDL_FreeSurface(surface);
    if (!png) {
        Console::write("screenshot cannot be encoded: " + pngPath + " (" + IMG_GetError() + ")");
        return false;
    }
    std::string why;
    std::FILE* file = openOutputFile(pngPath, why);
    bool ok = file && std::fwrite(png->data(), 1, png->size(), file) == png->size() &&
              std::fflush(file) == 0;
    if (file && !ok) why = std::strerror(errno);
    if (file && std::fclose(file) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) Console::write("screenshot cannot be written: " + pngPath + " (" + why + ")");
    return ok;
}

}  // namespace engine
