// The scene tree's renderer over an SDL_Renderer (a window's GPU renderer, or the software
// renderer of a screenshot). Design coordinates (y up, origin bottom-left) map to output
// pixels by the fixed-width rule: scale = output width / design width, y flipped.
//
// Each image gets its texture on first use, kept in Image::backend and uploaded again when
// the image's version changes. Consecutive quads of one texture (and consecutive colour
// fills) go out in one SDL_RenderGeometry call; a change of texture, of clip or the end of
// the frame sends the batch. Images carry straight (not premultiplied) alpha.
#pragma once

#include "engine/render/Renderer.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Draws through `renderer`, which must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    // Frees every texture made through it.
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Starts a frame for a visible design area of `visible` (its width is drawn across the
    // whole output): reads the output size (the render target's, when one is set), resets
    // the clip and the batch count.
    void beginFrame(Size visible);
    // Sends what is still batched and drops the clip.
    void endFrame();
    // Clears the output to a colour (call between beginFrame and drawing).
    void clear(Color4B color);

    void drawQuad(const Image& image, const Quad& quad, Color4B color) override;
    void fillQuad(const Vec2 corner[4], Color4B color) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;

    // Draw calls sent since beginFrame.
    int batchCount() const { return batches_; }
    // Output pixels per design px.
    double scale() const { return scale_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }

    // Makes (or refreshes) the image's texture now, so its first draw does not pay for it.
    void prepare(const Image& image);
    // Whether the image has its texture here, up to date.
    bool hasTextureFor(const Image& image) const;
    // Asset images whose texture had to be made while they were being drawn, by name, in
    // order: each was a stall that preparing it ahead would have spared.
    const std::vector<std::string>& madeWhileDrawing() const { return madeWhileDrawing_; }

    // On: once an image from an asset has its texture, its decoded pixels are freed (the
    // image decodes them again if anything asks). For a window's renderer, which keeps its
    // textures; a screenshot's renderer lives for one picture and keeps nothing.
    void setReleasePixels(bool on) { releasePixels_ = on; }

    // Textures currently alive through this renderer (one per image drawn).
    size_t textureCount() const;
    // Lets every texture go: after a phone's GPU device was reset they hold nothing. Each
    // image gets a new one (decoded again from its asset if it gave up its pixels) when it is
    // next prepared or drawn.
    void forgetTextures();

    struct Owner;  // shared with the textures it made, so that either may go first

private:
    SDL_Texture* textureFor(const Image& image);
    void addQuad(SDL_Texture* texture, const Vec2 corner[4], const float* u, const float* v,
                 Color4B color);
    void splitQuad(SDL_Texture* texture, const Vec2 corner[4], const float* u, const float* v,
                   Color4B color);
    void flush();
    void applyClip();

    SDL_Renderer* renderer_;
    std::shared_ptr<Owner> owner_;
    double scale_ = 1;
    double visibleHeight_ = 0;  // each frame's, from beginFrame
    int batches_ = 0;
    bool snapRects_ = false;  // SDL's software back end: upright rectangles on whole pixels
    bool releasePixels_ = false;
    std::vector<std::string> madeWhileDrawing_;

    SDL_Texture* batchTexture_ = nullptr;
    bool batchOpen_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;

    struct PixelRect {
        int x, y, w, h;
    };
    std::vector<PixelRect> clips_;
};

}  // namespace engine
