// The screen of one run: a static backdrop and three scrolling bands behind the world layer,
// the score, taps that make the runner jump, a pause button, and the dim layer with the pause
// or result panel sliding in when the run stops.
#pragma once

#include "engine/core/LabelBMFont.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/input/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace gameScene {

class GameLayer;
class PauseLayer;
class OverLayer;

class GameScene : public engine::Scene {
public:
    // Resets the run state and builds a new run.
    GameScene();
    std::string className() const override { return "GameScene"; }

    std::shared_ptr<GameLayer> gameLayer;             // the world layer; its hero is the runner
    std::shared_ptr<engine::LabelBMFont> scoreLabel;  // the score, "0" at the start
    std::shared_ptr<engine::Sprite> pauseBtn;         // pauses the run at its release
    std::shared_ptr<engine::Sprite> cloud1;           // cloud band, 0.2 of the step
    std::shared_ptr<engine::Sprite> cloud2;
    std::shared_ptr<engine::Sprite> back1;  // far band, 0.25 of the step
    std::shared_ptr<engine::Sprite> back2;
    std::shared_ptr<engine::Sprite> back21;  // near band, 0.4 of the step
    std::shared_ptr<engine::Sprite> back22;
    std::shared_ptr<engine::ColorLayer> colorLayer;  // the dim layer, while paused or over
    std::shared_ptr<PauseLayer> pauseLayer;          // the pause panel, while paused
    std::shared_ptr<OverLayer> overLayer;            // the result panel, once over
    std::shared_ptr<engine::ColorLayer> sky;  // the strip above 640 on taller screens, or null

    // The band update, every tick.
    void update();
    // The jump rule for one touch event of the touch layer; returns whether it claims it.
    bool onTouch(engine::TouchPhase phase, const std::vector<engine::Touch>& touches);
    // Stops the run and slides in the pause panel.
    void gamePause();
    // Stops the run and slides in the result panel.
    void gameOver();

    // The world layer's report of a runner step that ran while the run was on: traced as a
    // tick, then handed to the tick listener.
    void runnerStepped();
    // Runner steps traced in this run so far.
    int tickCount() const { return ticks_; }
    // Called after every traced runner step of any run (the built-in player watches runs
    // through it); an empty function removes it.
    using TickListener = std::function<void(GameScene&)>;
    static void setTickListener(TickListener listener);

    // The pause button and the score stay at the top of the visible area, whatever its height.
    void onVisibleSizeChanged(engine::Size from, engine::Size to) override;
    // A run that was on when the app left holds still, and waits under the pause panel when
    // the app comes back: a player who switched away does not come back to a death.
    void onEnterBackground() override;
    void onEnterForeground() override;

    static constexpr double bandWrapX = -568;  // px: a tile centred here has left the screen
    static constexpr double bandBackX = 1704;  // px: where a tile that left is put back

private:
    void addBackdrop();
    void addPauseButton();
    // Places what hangs from the top of the visible area, and the sky above the design area.
    void layOutToTheVisibleArea();
    // Black at alpha 128 over the run, under the panel.
    void addDimLayer();
    // Moves `panel` in from one screen width to the left, over 0.3 s.
    void slideIn(const std::shared_ptr<engine::Layer>& panel, const std::string& name);

    std::shared_ptr<engine::Layer> touchLayer_;
    int ticks_ = 0;
    bool heldInBackground_ = false;  // the run was on when the app left the foreground
};

}  // namespace gameScene
