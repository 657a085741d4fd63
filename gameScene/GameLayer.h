// The scrolling world of a run: the runner, the two ground tiles, the belts and spikes, and
// whatever reserve hazards someone asks it to create (no rule of the game does). It
// spawns a belt-and-spike pair ahead of the runner every 380 px of travel and keeps the ground
// tiles under the view. Only the runner's motion step moves it (the camera).
#pragma once

#include "engine/core/Sprite.h"
#include "game/GameDescription.h"
#include "game/RunWorld.h"

#include <functional>
#include <memory>
#include <string>

namespace game {
class Belt;
}

namespace gameScene {

class GameScene;

class GameLayer : public game::RunWorld {
public:
    // Builds the world of a new run for `gameScene` (the run state's gameRun, nowX and
    // scoreNumber are already reset by the scene).
    explicit GameLayer(GameScene* gameScene);
    std::string className() const override { return "GameLayer"; }

    GameScene* gameScene;                     // the run scene that built the layer
    std::shared_ptr<engine::Sprite> ground1;  // ground tile, starts centred at (568, 100)
    std::shared_ptr<engine::Sprite> ground2;  // ground tile, starts centred at (1704, 100)
    // Drawn only, one width behind the left tile: a slow belt reached just after a swap
    // carries the view back past the left tile, and the swap rule itself must stay as it is.
    std::shared_ptr<engine::Sprite> groundBehind;

    // Every tick: spawn rule, post clean-up, ground swap.
    void update();
    void initGround();
    // The first two belt-and-spike pairs.
    void initBelt();
    // A belt centred at (x, y) and its spike 200 px further on.
    void createBelt(double x, double y);
    // What createBelt does, on any world layer: the belt and its spike placed on `layer` and
    // entered in the run state; returns the belt (the spike is the last of spineThings).
    static std::shared_ptr<game::Belt> placeBeltPair(game::RunWorld& layer, double x, double y);
    // A floating item at (x, y) of `type` ("sky", "ground" or anything else), on the base level.
    void createItem(double x, double y, const std::string& type);
    // A pendulum: a ball hung 200 px from the pivot (x, y) at a random offset of up to 170 px,
    // its rope, and a post at (x, 570).
    void createBall(double x, double y);
    // A bobbing spear at (x, y), on the base level.
    void createSpear(double x, double y);

    void showScore(int score) override;
    void gameOver() override;
    void runnerStepped() override;

    // Called on every world layer right after its update spawned a belt-and-spike pair (the
    // program's hazard demo adds its hazards there); one for the process, none by default.
    using PairListener = std::function<void(GameLayer&)>;
    static void setPairListener(PairListener listener);

    static constexpr double spawnDistance = 380;  // px of travel between two pairs
    static constexpr double spawnAhead = 1400;    // px from nowX to a new belt's centre
    // px each ground tile covers: one screen width
    static constexpr double groundWidth = game::kDesignSize.width;

private:
    void placeGroundBehind();
};

}  // namespace gameScene
