/*
 * Adds, resizes or removes the strip of sky above the design area. The caller keeps `sky` between
 * calls, since a null there means that a new strip must be made.
 */
#include "gameScene/SkyStrip.h"

#include "engine/core/Director.h"
#include "game/GameDescription.h"

namespace gameScene {

void fitSkyAboveTheDesignArea(engine::Node& scene, std::shared_ptr<engine::ColorLayer>& sky) {
    constexpr double designHeight = game::kDesignSize.height;
    constexpr int behindEverything = -1;
    const double visibleHeight = engine::Director::get().getVisibleSize().height;
    if (visibleHeight <= designHeight) {
        if (sky) sky->removeFromParent();
        sky = nullptr;
        return;
    }
    if (!sky) {
        sky = std::make_shared<engine::ColorLayer>(kSkyTopColor,
                                                   engine::Size{game::kDesignSize.width, 0});
        sky->setPosition(0, designHeight);
        scene.addChild(sky, behindEverything);
    }
    // Sizes new and existing strips alike: a visible height of 768 gives 768 - 640 = 128.
    sky->setContentSize({game::kDesignSize.width, visibleHeight - designHeight});
}

}  // namespace gameScene
