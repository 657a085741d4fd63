// The pause panel shown over a halted run: resume, leave for the title screen, and the two
// sound switches. Building it keeps the stored best score up to date.
#pragma once

#include "gameScene/Panel.h"

#include <memory>

namespace engine {
class Sprite;
}

namespace gameScene {

class GameScene;
class ImageButton;

class PauseLayer : public Panel {
public:
    explicit PauseLayer(GameScene* gameScene);
    std::string className() const override { return "PauseLayer"; }

    std::shared_ptr<engine::Sprite> background;  // "pauseui/bg.png", centred
    std::shared_ptr<ImageButton> againBtn;       // resumes the run
    std::shared_ptr<ImageButton> mainBtn;        // leaves for the title screen
    std::shared_ptr<ImageButton> effectBtn;      // the sound-effect switch
    std::shared_ptr<ImageButton> musicBtn;       // the music switch

protected:
    void removeFromScene() override;
};

}  // namespace gameScene
