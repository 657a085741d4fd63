#include "engine/render/SdlRenderer.h"

#include "engine/core/Console.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

namespace engine {

namespace {
struct TextureData;
}

// Textures belong to their SDL_Renderer: when the renderer goes first, it frees them and
// tells their images; when an image goes first, it frees its own texture.
struct SdlRenderer::Owner {
    SDL_Renderer* renderer = nullptr;
    std::unordered_set<TextureData*> live;
};

namespace {

struct TextureData : Image::BackendData {
    std::shared_ptr<SdlRenderer::Owner> owner;
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    int width = 0;
    int height = 0;

    ~TextureData() override {
        if (texture && owner->renderer) SDL_DestroyTexture(texture);
        owner->live.erase(this);
    }
};

SDL_Texture* upload(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch);
    // Images carry straight alpha: src * a + dst * (1 - a).
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), owner_(std::make_shared<Owner>()) {
    owner_->renderer = renderer;
    SDL_RendererInfo info;
    snapRects_ = SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                 std::string(info.name) == "software";
    vertices_.reserve(4 * 1024);
    indices_.reserve(6 * 1024);
}

SdlRenderer::~SdlRenderer() {
    for (TextureData* t : owner_->live) {
        if (t->texture) SDL_DestroyTexture(t->texture);
        t->texture = nullptr;
    }
    owner_->renderer = nullptr;
}

size_t SdlRenderer::textureCount() const {
    size_t n = 0;
    for (const TextureData* t : owner_->live) n += t->texture != nullptr;
    return n;
}

void SdlRenderer::forgetTextures() {
    for (TextureData* t : owner_->live) {
        if (t->texture) SDL_DestroyTexture(t->texture);
        t->texture = nullptr;
    }
}

void SdlRenderer::beginFrame(Size visible) {
    int w = 0, h = 0;
    // Drawing into a texture, its width is the output's.
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    else
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    scale_ = w > 0 && visible.width > 0 ? w / visible.width : 1.0;
    visibleHeight_ = visible.height;
    batches_ = 0;
    batchOpen_ = false;
    vertices_.clear();
    indices_.clear();
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Untextured fills blend like textures do.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::endFrame() {
    flush();
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::clear(Color4B color) {
    flush();
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

SDL_Texture* SdlRenderer::textureFor(const Image& image) {
    auto* data = dynamic_cast<TextureData*>(image.backend.get());
    if (data && data->owner == owner_ && data->texture) {
        if (data->version == image.version()) return data->texture;
        SDL_Surface* s = image.surface();
        if (s && s->w == data->width && s->h == data->height) {
            SDL_UpdateTexture(data->texture, nullptr, s->pixels, s->pitch);
            data->version = image.version();
            return data->texture;
        }
    }
    // A texture of another renderer, of an older size, or none yet.
    image.backend.reset();
    SDL_Surface* surface = image.surface();
    if (!surface) return nullptr;
    SDL_Texture* texture = upload(renderer_, surface);
    if (!texture) {
        Console::write("texture cannot be made for " + image.name() + " (" + SDL_GetError() + ")");
        return nullptr;
    }
    auto fresh = std::make_unique<TextureData>();
    fresh->owner = owner_;
    fresh->texture = texture;
    fresh->version = image.version();
    fresh->width = surface->w;
    fresh->height = surface->h;
    owner_->live.insert(fresh.get());
    image.backend = std::move(fresh);
    if (releasePixels_) image.releasePixels();
    return texture;
}

namespace {
// SDL 2.26's software renderer overflows (and crashes) on triangles of more than about
// half a million pixels, so big quads go out as four smaller ones. Cheap on the GPU too.
constexpr double kMaxQuadPixels = 200000;
}  // namespace

namespace {
// Whether a quad's pixels and texels line up with the output's axes the same way round:
// an upright rectangle, neither rotated nor mirrored, on screen and in its texture. `p` are
// output pixels (y down).
bool isUprightRect(const SDL_FPoint p[4], const float* u, const float* v) {
    bool rect = p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y && p[2].y == p[3].y &&
                p[0].x < p[1].x && p[3].y < p[0].y;
    if (!rect || !u || !v) return rect;
    return u[0] == u[3] && u[1] == u[2] && v[0] == v[1] && v[2] == v[3] && u[0] < u[1] &&
           v[3] < v[0];
}

// SDL's software back end copies the texels of such a rectangle from the texture
// coordinates of its top-left and bottom-right corners, truncated to whole texels. A
// coordinate that means a whole texel but lands a hair below it would lose that texel:
// nudge it up to the next float, an invisible change for every other renderer.
float wholeTexel(float t, int size) {
    const auto fsize = static_cast<float>(size);
    const float whole = std::round(t * fsize);
    if (std::abs(t * fsize - whole) > 1e-3f) return t;
    while (t * fsize < whole) t = std::nextafter(t, 2.0f);
    return t;
}
}  // namespace

void SdlRenderer::addQuad(SDL_Texture* texture, const Vec2 corner[4], const float* u,
                          const float* v, Color4B color) {
    SDL_FPoint px[4];
    for (int i = 0; i < 4; ++i) {
        px[i].x = static_cast<float>(corner[i].x * scale_);
        px[i].y = static_cast<float>((visibleHeight_ - corner[i].y) * scale_);
    }
    // An upright rectangle is split along its top-left to bottom-right diagonal, which SDL's
    // software back end turns into one rectangle copy instead of two triangles (15 times
    // faster there; the same on the GPU). Anything else is split along the other diagonal,
    // which it never mistakes for a rectangle: a frame packed rotated, a mirrored sprite or
    // one turned a quarter round must not be copied upright.
    const bool upright = isUprightRect(px, u, v);
    if (upright && snapRects_) {
        // That copy truncates its target to whole pixels where the triangles take the pixels
        // whose centres they cover: rounded corners give the same pixels both ways.
        for (auto& p : px) p = {std::ceil(p.x - 0.5f), std::ceil(p.y - 0.5f)};
    }
    if (!upright) {
        double minX = corner[0].x, maxX = corner[0].x, minY = corner[0].y, maxY = corner[0].y;
        for (int i = 1; i < 4; ++i) {
            minX = std::min(minX, corner[i].x);
            maxX = std::max(maxX, corner[i].x);
            minY = std::min(minY, corner[i].y);
            maxY = std::max(maxY, corner[i].y);
        }
        if ((maxX - minX) * (maxY - minY) * scale_ * scale_ > kMaxQuadPixels) {
            splitQuad(texture, corner, u, v, color);
            return;
        }
    }
    if (batchOpen_ && texture != batchTexture_) flush();
    batchTexture_ = texture;
    batchOpen_ = true;
    int base = static_cast<int>(vertices_.size());
    SDL_Color c{color.r, color.g, color.b, color.a};
    int tw = 0, th = 0;
    if (upright && texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    for (int i = 0; i < 4; ++i) {
        SDL_Vertex vx;
        vx.position = px[i];
        vx.color = c;
        vx.tex_coord.x = u ? u[i] : 0.0f;
        vx.tex_coord.y = v ? v[i] : 0.0f;
        if (upright && texture) {
            vx.tex_coord.x = wholeTexel(vx.tex_coord.x, tw);
            vx.tex_coord.y = wholeTexel(vx.tex_coord.y, th);
        }
        vertices_.push_back(vx);
    }
    // Which diagonal runs from the top-left to the bottom-right on screen.
    const bool diagonal02 = (px[2].x - px[0].x) * (px[2].y - px[0].y) > 0;
    if (upright == diagonal02) {
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    } else {
        for (int k : {0, 1, 3, 1, 2, 3}) indices_.push_back(base + k);
    }
}

void SdlRenderer::splitQuad(SDL_Texture* texture, const Vec2 corner[4], const float* u,
                            const float* v, Color4B color) {
    // Bilinear split at the middle of both axes: corners 0-1-2-3 run bl, br, tr, tl.
    auto lerp = [](Vec2 a, Vec2 b, double t) { return a + (b - a) * t; };
    auto at = [&](double s, double t) {
        return lerp(lerp(corner[0], corner[1], s), lerp(corner[3], corner[2], s), t);
    };
    auto tex = [](const float* w, double s, double t) {
        float bottom = static_cast<float>(w[0] + (w[1] - w[0]) * s);
        float top = static_cast<float>(w[3] + (w[2] - w[3]) * s);
        return static_cast<float>(bottom + (top - bottom) * t);
    };
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            double s0 = i * 0.5, s1 = s0 + 0.5, t0 = j * 0.5, t1 = t0 + 0.5;
            Vec2 c[4] = {at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)};
            float su[4], sv[4];
            if (u && v) {
                double ss[4] = {s0, s1, s1, s0}, tt[4] = {t0, t0, t1, t1};
                for (int k = 0; k < 4; ++k) {
                    su[k] = tex(u, ss[k], tt[k]);
                    sv[k] = tex(v, ss[k], tt[k]);
                }
            }
            addQuad(texture, c, u ? su : nullptr, v ? sv : nullptr, color);
        }
    }
}

void SdlRenderer::prepare(const Image& image) {
    if (image.width() > 0) textureFor(image);
}

bool SdlRenderer::hasTextureFor(const Image& image) const {
    const auto* data = dynamic_cast<const TextureData*>(image.backend.get());
    return data && data->owner == owner_ && data->texture && data->version == image.version();
}

void SdlRenderer::drawQuad(const Image& image, const Quad& quad, Color4B color) {
    if (color.a == 0 || image.width() == 0) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    if (image.isFromAsset() && !hasTextureFor(image)) madeWhileDrawing_.push_back(image.name());
    SDL_Texture* texture = textureFor(image);
    if (!texture) return;
    addQuad(texture, quad.corner, quad.u, quad.v, color);
}

void SdlRenderer::fillQuad(const Vec2 corner[4], Color4B color) {
    if (color.a == 0) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    addQuad(nullptr, corner, nullptr, nullptr, color);
}

void SdlRenderer::flush() {
    if (!vertices_.empty()) {
        SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        ++batches_;
    }
    vertices_.clear();
    indices_.clear();
    batchOpen_ = false;
    batchTexture_ = nullptr;
}

void SdlRenderer::pushClip(const Rect& r) {
    flush();
    // Rounded to whole pixels, so that two clips that meet in design px meet on screen too.
    int x0 = static_cast<int>(std::lround(r.minX() * scale_));
    int x1 = static_cast<int>(std::lround(r.maxX() * scale_));
    int y0 = static_cast<int>(std::lround((visibleHeight_ - r.maxY()) * scale_));
    int y1 = static_cast<int>(std::lround((visibleHeight_ - r.minY()) * scale_));
    if (!clips_.empty()) {
        const PixelRect& o = clips_.back();
        x0 = std::max(x0, o.x);
        y0 = std::max(y0, o.y);
        x1 = std::min(x1, o.x + o.w);
        y1 = std::min(y1, o.y + o.h);
    }
    clips_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    applyClip();
}

void SdlRenderer::popClip() {
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const PixelRect& c = clips_.back();
    SDL_Rect rect{c.x, c.y, c.w, c.h};
    SDL_RenderSetClipRect(renderer_, &rect);
}

}  // namespace engine
