#include "engine/ui/ClipNode.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ClipNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) const {
    if (!isVisible()) return;
    if (!clipping_) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    // The box under the same transform the tree walk uses, so that a view inside a scaled
    // host clips where it is drawn.
    const AffineTransform t = parentToWorld * nodeToParentTransform();
    const Size s = getContentSize();
    Vec2 a = t.apply({0, 0}), b = t.apply({s.width, s.height});
    Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    renderer.pushClip(r);
    Node::visit(renderer, parentToWorld);
    renderer.popClip();
}

}  // namespace engine
