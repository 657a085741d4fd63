#include "gameScene/PauseLayer.h"

namespace gameScene {

PauseLayer::PauseLayer(GameScene* scene) : gameScene(scene) {}

}  // namespace gameScene
