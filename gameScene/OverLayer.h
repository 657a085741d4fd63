// The result panel shown when a run is over.
#pragma once

#include "engine/core/Layer.h"

namespace gameScene {

class GameScene;

class OverLayer : public engine::Layer {
public:
    explicit OverLayer(GameScene* gameScene);
    std::string className() const override { return "OverLayer"; }

    GameScene* gameScene;  // the run scene that built the panel
};

}  // namespace gameScene
