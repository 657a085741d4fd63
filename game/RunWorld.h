// The world layer of a run as its entities see it: the layer they live on, and what they ask
// of the run scene around it. The world layer itself (gameScene::GameLayer) implements it, so
// the entities need nothing of the screens.
#pragma once

#include "engine/core/Layer.h"

#include <memory>

namespace game {

class Hero;

class RunWorld : public engine::Layer {
public:
    std::shared_ptr<Hero> hero;  // the runner, on level 4

    // Shows `score` on the run scene's score label.
    virtual void showScore(int score) = 0;
    // The end of the runner's death: the run scene stops the run and slides in the result.
    virtual void gameOver() = 0;
    // Called after every collision step of the runner that ran while the run was on.
    virtual void runnerStepped() {}
};

}  // namespace game
