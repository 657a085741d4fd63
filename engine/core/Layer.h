// A layer: a node the size of the visible screen, anchored at its bottom-left corner. A layer
// that is the size of the screen stays so when the visible area changes.
#pragma once

#include "engine/core/Node.h"

namespace engine {

class Layer : public Node {
public:
    Layer();
    std::string className() const override { return "Layer"; }
    void onVisibleSizeChanged(Size from, Size to) override;
};

// A layer filled with one RGBA colour.
class ColorLayer : public Layer {
public:
    explicit ColorLayer(Color4B color);
    ColorLayer(Color4B color, Size size);

    void setColor(Color4B color) { color_ = color; }
    Color4B getColor() const { return color_; }
    // The colour's alpha is the opacity.
    void setOpacity(uint8_t opacity) override;

    std::string className() const override { return "ColorLayer"; }
    void draw(Renderer& renderer, const AffineTransform& toWorld) const override;

private:
    Color4B color_;
};

// A scene: the root of the tree that the director runs. Its content size is the visible area
// it is laid out for; the director tells it, and through it every node, when that changes.
class Scene : public Node {
public:
    Scene();
    std::string className() const override { return "Scene"; }
    void onVisibleSizeChanged(Size from, Size to) override;
    // The app left the foreground (focus lost, minimised, another app in front) and came
    // back: the running scene hears of both. Nothing by default.
    virtual void onEnterBackground() {}
    virtual void onEnterForeground() {}
};

}  // namespace engine
