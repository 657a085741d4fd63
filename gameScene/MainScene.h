// The title screen: start a run, share the best score, switch effects and music, leave with
// the back key; a runner strolls to and fro along the bottom and answers a tap. A new one is
// built for every visit.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gameScene {

class ImageButton;

// The strolling runner's walking direction: kept for the whole program, though every new
// runner turns right at its first tick.
enum class StrollDir { right, left };
extern StrollDir dir;

class MainScene : public engine::Scene {
public:
    MainScene();
    std::string className() const override { return "MainScene"; }

    // Builds the strolling runner and starts its periodic update.
    void initHero();
    // The runner's periodic update: turn at either end of its path, then one step.
    void update();

    std::shared_ptr<engine::ColorLayer> sky;     // the strip above 640 on taller screens, or null
    std::shared_ptr<engine::Sprite> background;  // "mainui/mainback.jpg"
    std::shared_ptr<ImageButton> startBtn;       // starts a run
    std::shared_ptr<ImageButton> shareBtn;       // shares the best score
    std::shared_ptr<ImageButton> effectBtn;      // the sound-effect switch
    std::shared_ptr<ImageButton> musicBtn;       // the music switch
    std::shared_ptr<engine::Sprite> hero;        // the strolling runner
    int64_t highScore = 0;                       // the best score when the screen was built

    // The runner's path and pace.
    static constexpr double kHeroStartX = 557;  // px, where every new runner stands
    static constexpr double kHeroY = 160;       // px
    static constexpr double kHeroLeftEnd = 560;
    static constexpr double kHeroRightEnd = 1100;
    static constexpr double kHeroStep = 3;              // px per tick
    static constexpr double kHeroTick = 0.016;          // s
    static constexpr double kHeroFrameTime = 1.0 / 42;  // s per frame of the stroll
    static constexpr int kHeroFrames = 23;

    // The share text around the best score.
    static std::string shareText(int64_t best);

    // The sky above the design area follows the visible area's height.
    void onVisibleSizeChanged(engine::Size from, engine::Size to) override;

private:
    void onStartPress();
    void onStartRelease();
    void onShareRelease();
    void onEffectRelease();
    void onMusicRelease();
    bool onHeroTouch(engine::TouchPhase phase);
};

}  // namespace gameScene
