#include "gameScene/OverLayer.h"

namespace gameScene {

OverLayer::OverLayer(GameScene* scene) : gameScene(scene) {}

}  // namespace gameScene
