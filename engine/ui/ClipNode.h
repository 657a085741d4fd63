// A node whose subtree is drawn only inside its own content rectangle (its box in world
// coordinates). The base of the scrolling views: what scrolls out of the box is not drawn.
#pragma once

#include "engine/core/Node.h"

namespace engine {

class ClipNode : public Node {
public:
    ClipNode() = default;
    explicit ClipNode(Size size) { setContentSize(size); }

    // Whether drawing is clipped (on by default).
    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    // The clip rectangle in world design px.
    Rect clipRect() const { return getWorldBox(); }

    std::string className() const override { return "ClipNode"; }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) const override;

private:
    bool clipping_ = true;
};

}  // namespace engine
