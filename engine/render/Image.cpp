#include "engine/render/Image.h"

#include "engine/core/Assets.h"
#include "engine/core/Console.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>

namespace engine {

namespace {
SDL_Surface* toRgba(SDL_Surface* s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return converted;
}

std::map<std::string, std::shared_ptr<Image>>& cache() {
    static std::map<std::string, std::shared_ptr<Image>> c;
    return c;
}
}  // namespace

Image::Image(std::string name, SDL_Surface* surface) : name_(std::move(name)) {
    replaceSurface(surface);
}

Image::~Image() {
    backend.reset();
    if (surface_) SDL_FreeSurface(surface_);
}

void Image::replaceSurface(SDL_Surface* surface) {
    if (surface_ && surface_ != surface) SDL_FreeSurface(surface_);
    surface_ = toRgba(surface);
    width_ = surface_ ? surface_->w : 0;
    height_ = surface_ ? surface_->h : 0;
    ++version_;
}

std::shared_ptr<Image> ImageCache::get(const std::string& assetPath) {
    auto it = cache().find(assetPath);
    if (it != cache().end()) return it->second;
    SDL_Surface* surface = nullptr;
    if (auto full = Assets::resolve(assetPath)) {
        surface = IMG_Load(full->c_str());
        if (!surface)
            Console::write("image cannot be decoded: " + *full + " (" + IMG_GetError() + ")");
    } else {
        Console::write("image not found: " + assetPath);
    }
    auto image = std::make_shared<Image>(assetPath, surface);
    cache()[assetPath] = image;
    return image;
}

void ImageCache::clear() {
    cache().clear();
}

}  // namespace engine
