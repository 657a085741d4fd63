/*
 * Gives layers and scenes the visible size when they are built and adapts them when it changes.
 * Scene and Layer each set their own size first, then let Node pass the change down to the
 * children.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

Layer::Layer() {
    setAnchorPoint({0, 0});
    setContentSize(Director::get().getVisibleSize());
}

void Layer::onVisibleSizeChanged(Size from, Size to) {
    // Only a layer still exactly the old visible size follows; one given its own size keeps it.
    if (getContentSize() == from) setContentSize(to);
    Node::onVisibleSizeChanged(from, to);
}

ColorLayer::ColorLayer(Color4B color) : color_(color) {
    Node::setOpacity(color.a);
}

ColorLayer::ColorLayer(Color4B color, Size size) : ColorLayer(color) {
    setContentSize(size);
}

void ColorLayer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // draw fills with color_, so its alpha has to follow the node's opacity.
    color_.a = opacity;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& toWorld) const {
    if (color_.a == 0) return;
    Size s = getContentSize();
    Vec2 corners[4] = {toWorld.apply({0, 0}), toWorld.apply({s.width, 0}),
                       toWorld.apply({s.width, s.height}), toWorld.apply({0, s.height})};
    renderer.fillQuad(corners, color_);
}

Scene::Scene() {
    setAnchorPoint({0, 0});
    setContentSize(Director::get().getVisibleSize());
}

void Scene::onVisibleSizeChanged(Size from, Size to) {
    setContentSize(to);
    Node::onVisibleSizeChanged(from, to);
}

}  // namespace engine
