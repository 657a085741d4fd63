// A sprite shows one frame: an image file or a named sheet frame. Its content size is the
// frame's (source) size and follows the frame on show. Anchor (0.5, 0.5) by default.
#pragma once

#include "engine/core/FrameCursor.h"
#include "engine/core/Node.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    Sprite();
    explicit Sprite(std::shared_ptr<SpriteFrame> frame);
    ~Sprite() override;

    // From an image file through the asset search list.
    static std::shared_ptr<Sprite> create(const std::string& imagePath);
    // From a sheet frame in the frame cache.
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);

    void setSpriteFrame(std::shared_ptr<SpriteFrame> frame);
    void setSpriteFrame(const std::string& frameName);
    // Moves the cursor to frame k and shows the cursor's frame from now on, whichever its
    // index names (an animation's frame switch moves the index only), taking that frame's
    // size. A sprite that followed the cursor before keeps the frame it showed. Until another
    // frame is set, the sprite keeps the cursor, and so whatever holds it.
    void followFrames(std::shared_ptr<FrameCursor> cursor, size_t k);
    const std::shared_ptr<SpriteFrame>& getSpriteFrame() const {
        return cursor_ ? cursor_->frame() : frame_;
    }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }

    std::string className() const override { return "Sprite"; }
    void draw(Renderer& renderer, const AffineTransform& toWorld) const override;

private:
    void stopFollowing();

    // The frame on show: the cursor's while it follows one, otherwise frame_.
    std::shared_ptr<SpriteFrame> frame_;
    std::shared_ptr<FrameCursor> cursor_;
    bool flippedX_ = false;
    Color3B color_;
};

}  // namespace engine
