// The result panel shown when a run is over: the run's score and the best score, another run
// or the title screen. Building it raises the stored best score when the run beat it, and
// then marks the new best.
#pragma once

#include "gameScene/Panel.h"

#include <memory>

namespace engine {
class Sprite;
class Label;
class LabelBMFont;
}  // namespace engine

namespace gameScene {

class GameScene;
class ImageButton;

class OverLayer : public Panel {
public:
    explicit OverLayer(GameScene* gameScene);
    std::string className() const override { return "OverLayer"; }

    std::shared_ptr<engine::Sprite> background;       // "pauseui/overback.png", centred
    std::shared_ptr<engine::LabelBMFont> scoreLabel;  // the run's score, 1.4 times the font's size
    std::shared_ptr<engine::LabelBMFont> highLabel;   // the best score, the font's size
    std::shared_ptr<ImageButton> againBtn;            // another run
    std::shared_ptr<ImageButton> mainBtn;             // leaves for the title screen
    // "新纪录" by the best score when this run beat the stored best, else null.
    std::shared_ptr<engine::Label> newBestBadge;

    static constexpr double kScoreScale = 1.4;
    static constexpr double kHighScale = 1.0;

protected:
    void removeFromScene() override;
};

}  // namespace gameScene
