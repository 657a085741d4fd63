// A decoded image in memory (an SDL surface, RGBA). Decoding needs no window, so sizes and
// hit boxes are known headless; a renderer makes its GPU texture from it on first use. An
// image decoded from an asset may give its pixels up once a window's texture holds them: its
// size stays, and it decodes the asset again when something asks for its pixels.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace engine {

class Image {
public:
    // Takes ownership of the surface (converted to RGBA8888 if it is not).
    Image(std::string name, SDL_Surface* surface);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // An image of the asset at `assetPath` (its name), which it can decode again.
    static std::shared_ptr<Image> fromAsset(const std::string& assetPath, SDL_Surface* surface);
    // An image of the asset at `assetPath` of the size its file declares, decoded only when
    // something asks for its pixels.
    static std::shared_ptr<Image> undecoded(const std::string& assetPath, int width, int height);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels; an image that gave them up decodes its asset again first (null if that
    // fails: one console line, and the image stays without pixels).
    SDL_Surface* surface() const;
    // Bumped when the pixels change (text labels); renderers re-upload then.
    uint64_t version() const { return version_; }
    // New pixels, which are the image's own from now on: it never gives them up.
    void replaceSurface(SDL_Surface* surface);

    // Whether the pixels came from an asset that can decode them again.
    bool isFromAsset() const { return fromAsset_; }
    // Frees the pixels of an image from an asset (a texture holds them); others keep theirs.
    void releasePixels() const;
    bool holdsPixels() const { return surface_ != nullptr; }

    // A renderer's own cached texture for this image; freed by the renderer's deleter.
    struct BackendData {
        virtual ~BackendData() = default;
    };
    mutable std::unique_ptr<BackendData> backend;

private:
    std::string name_;
    // A copy of the asset's pixels, dropped and decoded again on demand: not the image's state.
    mutable SDL_Surface* surface_ = nullptr;
    mutable bool released_ = false;
    bool fromAsset_ = false;
    int width_ = 0;
    int height_ = 0;
    uint64_t version_ = 1;
};

// Decodes an image file's bytes (PNG or JPEG) after checking the size its header declares
// against the limits (ImageHeader.h): the surface, or null and one console line naming `name`.
SDL_Surface* decodeImage(std::string_view bytes, const std::string& name);
// The same on any thread: no console line (a failure's line goes to `error`), and the surface
// comes in the images' RGBA order. Decodes run one at a time.
SDL_Surface* decodeImageRgba(std::string_view bytes, const std::string& name, std::string& error);

class ImagePreloader;

// Images by asset path, decoded once and kept for the process.
class ImageCache {
public:
    // The image at an asset path, or an empty 0x0 image (and one console line naming the
    // file) when it is missing or cannot be decoded. Never null.
    static std::shared_ptr<Image> get(const std::string& assetPath);
    static void clear();
    // How many images are cached, and each of them (a window uploads them ahead of use).
    static size_t size();
    static void forEach(const std::function<void(const Image&)>& visit);

    // Asks for images that are soon to be drawn, to be decoded while frames go on. Only a
    // window has a preloader; without one (headless) this does nothing, and each image is
    // decoded when it is first asked for, as ever.
    static void preload(const std::vector<std::string>& assetPaths);
    static bool isPreloading();
    // On: get() reads an image's size from its file's header and checks that the file holds
    // together (PngCheck, JpegCheck), decoding nothing: its pixels are decoded when something
    // draws it. A file that does not hold together is decoded at once as before, so that a
    // damaged one gives the same console line at the same moment, and its pixels are dropped. For
    // runs that draw few frames or none (headless); off, as in a window, every image is decoded
    // when first asked for.
    static void setDecodeWhenDrawn(bool on);
    static bool decodesWhenDrawn();
    // The window's preloader (null: none); get() takes what it has decoded.
    static void setPreloader(ImagePreloader* preloader);
};

}  // namespace engine
