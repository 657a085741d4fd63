/*
 * Shows one frame as a textured quad, taken either from the sprite's own frame_ or from a cursor
 * shared with whatever moves its index. Setting a frame lets go of the cursor, and following a
 * cursor drops frame_, so getSpriteFrame reads one source. The cursor points back to its sprite
 * through shownBy, which is kept in step here. Both paths also reset the content size to the
 * frame's untrimmed size.
 */
#include "engine/core/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5, 0.5});
}

Sprite::Sprite(std::shared_ptr<SpriteFrame> frame) : Sprite() {
    setSpriteFrame(std::move(frame));
}

std::shared_ptr<Sprite> Sprite::create(const std::string& imagePath) {
    return std::make_shared<Sprite>(SpriteFrame::wholeImage(ImageCache::get(imagePath)));
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return std::make_shared<Sprite>(SpriteFrameCache::get(frameName));
}

// The cursor may outlive the sprite, so its shownBy must not be left pointing here.
Sprite::~Sprite() {
    stopFollowing();
}

void Sprite::setSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    // A null frame changes nothing: the sprite goes on showing what it had.
    if (!frame) return;
    frame_ = std::move(frame);
    stopFollowing();
    setContentSize(frame_->sourceSize);
}

void Sprite::followFrames(std::shared_ptr<FrameCursor> cursor, size_t k) {
    if (cursor != cursor_) {
        if (cursor->shownBy) {
            // The sprite that followed it goes on showing its frame as a frame of its own.
            Sprite& other = *cursor->shownBy;
            other.setSpriteFrame(std::shared_ptr<SpriteFrame>(other.getSpriteFrame()));
        }
        stopFollowing();
        cursor_ = std::move(cursor);
        cursor_->shownBy = this;
        frame_.reset();
    }
    // With the cursor already followed, only the index and the size change. The index goes first
    // because frame() depends on it.
    cursor_->index = k;
    setContentSize(cursor_->frame()->sourceSize);
}

void Sprite::stopFollowing() {
    if (!cursor_) return;
    // Clears the back pointer only while it still names this sprite, so another sprite's claim
    // survives.
    if (cursor_->shownBy == this) cursor_->shownBy = nullptr;
    cursor_.reset();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::get(frameName));
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) const {
    const std::shared_ptr<SpriteFrame>& shown = getSpriteFrame();
    if (!shown || shown->image->width() == 0 || getOpacity() == 0) return;
    const SpriteFrame& f = *shown;
    const Image& img = *f.image;
    // The trimmed rect sits inside the source box, shifted by the offset (y up).
    double w = f.rotated ? f.rect.height : f.rect.width;
    // The rect is measured as packed: a rotated 30 x 60 rect is drawn 60 wide and 30 high.
    double h = f.rotated ? f.rect.width : f.rect.height;
    // A source 100 wide, trimmed to 60 with offset 5, gives left = 20 + 5 = 25.
    double left = (f.sourceSize.width - w) / 2 + f.offset.x;
    double bottom = (f.sourceSize.height - h) / 2 + f.offset.y;
    Quad q;
    Vec2 local[4] = {
        {left, bottom}, {left + w, bottom}, {left + w, bottom + h}, {left, bottom + h}};
    // Mirrors within the source box, not the trimmed rect: in a width of 100, edges 25 and 85
    // become 75 and 15.
    if (flippedX_) {
        for (auto& p : local) p.x = f.sourceSize.width - p.x;
    }
    for (int i = 0; i < 4; ++i) q.corner[i] = toWorld.apply(local[i]);
    float u0 = static_cast<float>(f.rect.x / img.width());
    float v0 = static_cast<float>(f.rect.y / img.height());
    float u1 = static_cast<float>((f.rect.x + f.rect.width) / img.width());
    float v1 = static_cast<float>((f.rect.y + f.rect.height) / img.height());
    if (!f.rotated) {
        // bottom-left, bottom-right, top-right, top-left
        float us[4] = {u0, u1, u1, u0};
        float vs[4] = {v1, v1, v0, v0};
        for (int i = 0; i < 4; ++i) q.u[i] = us[i], q.v[i] = vs[i];
    } else {
        // Packed 90° clockwise: the frame's left edge runs along the rect's top edge.
        float us[4] = {u0, u0, u1, u1};
        float vs[4] = {v0, v1, v1, v0};
        for (int i = 0; i < 4; ++i) q.u[i] = us[i], q.v[i] = vs[i];
    }
    renderer.drawQuad(img, q, Color4B{color_.r, color_.g, color_.b, getOpacity()});
}

}  // namespace engine
