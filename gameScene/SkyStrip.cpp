#include "gameScene/SkyStrip.h"

#include "engine/core/Director.h"

namespace gameScene {

std::shared_ptr<engine::ColorLayer> addSkyAboveTheDesignArea(engine::Node& scene) {
    constexpr double designHeight = 640;
    double visibleHeight = engine::Director::get().getVisibleSize().height;
    if (visibleHeight <= designHeight) return nullptr;
    auto sky = std::make_shared<engine::ColorLayer>(
        kSkyTopColor, engine::Size{1136, visibleHeight - designHeight});
    sky->setPosition(0, designHeight);
    scene.addChild(sky);
    return sky;
}

}  // namespace gameScene
