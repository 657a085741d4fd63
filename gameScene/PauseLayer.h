// The pause panel shown over a halted run.
#pragma once

#include "engine/core/Layer.h"

namespace gameScene {

class GameScene;

class PauseLayer : public engine::Layer {
public:
    explicit PauseLayer(GameScene* gameScene);
    std::string className() const override { return "PauseLayer"; }

    GameScene* gameScene;  // the run scene that built the panel
};

}  // namespace gameScene
