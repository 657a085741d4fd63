// A sprite shows one frame: an image file or a named sheet frame. Its content size is the
// frame's (source) size and follows the frame on show. Anchor (0.5, 0.5) by default.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    Sprite();
    explicit Sprite(std::shared_ptr<SpriteFrame> frame);

    // From an image file through the asset search list.
    static std::shared_ptr<Sprite> create(const std::string& imagePath);
    // From a sheet frame in the frame cache.
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);

    void setSpriteFrame(std::shared_ptr<SpriteFrame> frame);
    void setSpriteFrame(const std::string& frameName);
    const std::shared_ptr<SpriteFrame>& getSpriteFrame() const { return frame_; }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }

    std::string className() const override { return "Sprite"; }
    void draw(Renderer& renderer, const AffineTransform& toWorld) const override;

private:
    std::shared_ptr<SpriteFrame> frame_;
    bool flippedX_ = false;
    Color3B color_;
};

}  // namespace engine
