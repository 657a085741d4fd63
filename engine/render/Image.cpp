#include "engine/render/Image.h"

#include "engine/core/Assets.h"
#include "engine/core/Console.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/ImagePreloader.h"
#include "engine/render/JpegCheck.h"
#include "engine/render/PngCheck.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <mutex>
#include <optional>

namespace engine {

namespace {
// Takes over the surface it is given: it returns the same one if the format already fits, and
// otherwise frees it even when the conversion fails. Callers must go on with the result alone,
// which may be null.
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

// Returns a reference to the pointer so that setPreloader() can assign through it. The preloader
// is not owned here.
ImagePreloader*& preloader() {
    static ImagePreloader* p = nullptr;
    return p;
}

// The asset's pixels, or null and one console line.
SDL_Surface* decodeAsset(const std::string& assetPath) {
    auto full = Assets::resolve(assetPath);
    if (!full) {
        Console::write("image not found: " + assetPath);
        return nullptr;
    }
    auto bytes = Assets::readFile(*full);
    return bytes ? decodeImage(*bytes, *full) : nullptr;
}

// The header of an image file that may be decoded, or nothing and the reason in `error`.
std::optional<ImageHeader> acceptedHeader(std::string_view bytes, const std::string& name,
                                          std::string& error) {
    std::string why;
    auto header = ImageHeader::read(bytes, why);
    if (!header) {
        error = "image cannot be decoded: " + name + " (" + why + ")";
        return std::nullopt;
    }
    if (!header->withinLimits()) {
        error = "image is too large: " + name + " declares " + std::to_string(header->width) +
                " x " + std::to_string(header->height) + " px (at most " +
                std::to_string(ImageHeader::kMaxSide) + " a side and " +
                std::to_string(ImageHeader::kMaxPixels) + " px in all)";
        return std::nullopt;
    }
    return header;
}

bool& decodeWhenDrawn() {
    static bool on = false;
    return on;
}

// The image at an asset path with its size from the file's header and no pixels yet, when the
// file holds together; otherwise decoded, as every image used to be, so that a damaged file
// gives its console line now, and its pixels dropped.
std::shared_ptr<Image> undecodedAsset(const std::string& assetPath) {
    auto full = Assets::resolve(assetPath);
    if (!full) {
        Console::write("image not found: " + assetPath);
        return Image::fromAsset(assetPath, nullptr);
    }
    auto bytes = Assets::readFile(*full);
    if (!bytes) return Image::fromAsset(assetPath, nullptr);
    std::string error;
    auto header = acceptedHeader(*bytes, *full, error);
    if (!header) {
        Console::write(error);
        return Image::fromAsset(assetPath, nullptr);
    }
    const bool png = std::string_view(header->format) == "PNG";
    if (png ? PngCheck::holdsTogether(*bytes) : JpegCheck::holdsTogether(*bytes))
        return Image::undecoded(assetPath, header->width, header->height);
    auto image = Image::fromAsset(assetPath, decodeImage(*bytes, *full));
    image->releasePixels();
    return image;
}
}  // namespace

SDL_Surface* decodeImageRgba(std::string_view bytes, const std::string& name, std::string& error) {
    auto header = acceptedHeader(bytes, name, error);
    if (!header) return nullptr;
    SDL_Surface* surface = nullptr;
    {
        // SDL_image keeps state of its own between decodes (which decoders it has set up) and
        // is not made for several threads at once.
        static std::mutex oneAtATime;
        std::lock_guard lock(oneAtATime);
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // Only the decoder of the format the header names: SDL_image would otherwise try each
        // of its loaders on the bytes (SVG, TGA, ...), code that no asset of ours needs.
        if (rw) {
            surface =
                std::string_view(header->format) == "PNG" ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
            SDL_RWclose(rw);
        }
        if (!surface) {
            error = "image cannot be decoded: " + name + " (" + IMG_GetError() + ")";
            return nullptr;
        }
    }
    if (surface->w != header->width || surface->h != header->height) {
        error = "image cannot be decoded: " + name + " (its header and its data differ)";
        SDL_FreeSurface(surface);
        return nullptr;
    }
    surface = toRgba(surface);
    if (!surface) error = "image cannot be decoded: " + name + " (" + SDL_GetError() + ")";
    return surface;
}

SDL_Surface* decodeImage(std::string_view bytes, const std::string& name) {
    std::string error;
    SDL_Surface* surface = decodeImageRgba(bytes, name, error);
    if (!surface) Console::write(error);
    return surface;
}

Image::Image(std::string name, SDL_Surface* surface) : name_(std::move(name)) {
    replaceSurface(surface);
}

Image::~Image() {
    // Renderer data goes first, while the pixels still exist; left to member destruction, it would
    // go after them.
    backend.reset();
    if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Image> Image::fromAsset(const std::string& assetPath, SDL_Surface* surface) {
    auto image = std::make_shared<Image>(assetPath, surface);
    // Set after construction because replaceSurface(), which the constructor calls, clears it. An
    // image that failed to decode is not marked, so it is never released and decoded again.
    image->fromAsset_ = image->surface_ != nullptr;
    return image;
}

std::shared_ptr<Image> Image::undecoded(const std::string& assetPath, int width, int height) {
    auto image = std::make_shared<Image>(assetPath, nullptr);
    image->fromAsset_ = true;
    image->released_ = true;
    image->width_ = width;
    image->height_ = height;
    return image;
}

SDL_Surface* Image::surface() const {
    if (released_) {
        // Cleared before decoding, so a failure is not tried again at each call.
        released_ = false;
        SDL_Surface* again = decodeAsset(name_);
        // Layout and hit boxes may already rest on the old size, so a file that went from 64 x 64
        // to 128 x 64 is dropped and width() stays 64.
        if (again && (again->w != width_ || again->h != height_)) {
            Console::write("image changed its size on disk: " + name_ + " (it stays undrawn)");
            SDL_FreeSurface(again);
            again = nullptr;
        }
        surface_ = again;  // decoded as RGBA already
    }
    return surface_;
}

void Image::replaceSurface(SDL_Surface* surface) {
    // Passing the image's own surface back in is allowed; freeing it here would leave toRgba() a
    // dead pointer.
    if (surface_ && surface_ != surface) SDL_FreeSurface(surface_);
    surface_ = toRgba(surface);
    // Without this, surface() would decode the old asset over the new pixels.
    released_ = false;
    fromAsset_ = false;
    width_ = surface_ ? surface_->w : 0;
    height_ = surface_ ? surface_->h : 0;
    ++version_;
}

// Pointers obtained from surface() are dead after this. The size and version stay, so a renderer
// sees no change.
void Image::releasePixels() const {
    if (!fromAsset_ || !surface_) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    released_ = true;
}

std::shared_ptr<Image> ImageCache::get(const std::string& assetPath) {
    auto it = cache().find(assetPath);
    if (it != cache().end()) return it->second;
    if (decodeWhenDrawn() && !preloader()) {
        auto image = undecodedAsset(assetPath);
        cache()[assetPath] = image;
        return image;
    }
    SDL_Surface* surface = nullptr;
    // What the preloader has (or is decoding right now) is not decoded a second time.
    if (!preloader() || !preloader()->take(assetPath, surface)) surface = decodeAsset(assetPath);
    auto image = Image::fromAsset(assetPath, surface);
    cache()[assetPath] = image;
    return image;
}

void ImageCache::clear() {
    cache().clear();
}

size_t ImageCache::size() {
    return cache().size();
}

// The callback must not clear the cache, which would break the loop over it.
void ImageCache::forEach(const std::function<void(const Image&)>& visit) {
    for (const auto& [path, image] : cache()) visit(*image);
}

void ImageCache::preload(const std::vector<std::string>& assetPaths) {
    if (!preloader()) return;
    std::vector<std::string> fresh;
    for (const auto& path : assetPaths) {
        if (!cache().count(path)) fresh.push_back(path);
    }
    preloader()->add(fresh);
}

bool ImageCache::isPreloading() {
    return preloader() != nullptr;
}

void ImageCache::setDecodeWhenDrawn(bool on) {
    decodeWhenDrawn() = on;
}

bool ImageCache::decodesWhenDrawn() {
    return decodeWhenDrawn();
}

// Set this back to null before the preloader is destroyed, since get() and preload() call through
// the pointer.
void ImageCache::setPreloader(ImagePreloader* p) {
    preloader() = p;
}

}  // namespace engine
