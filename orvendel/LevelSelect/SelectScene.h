// The level-select demo: ten coloured items in a snapping carousel, with a button that steps
// to the next item and one that steps back. What it shows (the item at rest and the two
// buttons) is kept centred in the visible area, whatever the window's shape.
#pragma once

#include "engine/core/Layer.h"
#include "orvendel/LevelSelect/ScrollLayer.h"

#include <memory>

namespace orvendel::LevelSelect {

class SelectScene : public engine::Scene {
public:
    SelectScene();

    PaiScene_rank& carousel() const { return *carousel_; }
    // The two step buttons' centres in the demo's own layout, design px; the layout as a
    // whole is moved to the middle of the visible area.
    static constexpr engine::Vec2 kNextButton{390, 60};
    static constexpr engine::Vec2 kPreButton{510, 60};
    engine::Node& nextButton() const { return *next_; }
    engine::Node& preButton() const { return *pre_; }

    std::string className() const override { return "SelectScene"; }
    void onVisibleSizeChanged(engine::Size from, engine::Size to) override;

private:
    void centre();

    std::shared_ptr<engine::Node> layout_;  // the carousel and the buttons, moved as one
    std::shared_ptr<PaiScene_rank> carousel_;
    std::shared_ptr<engine::Node> next_;
    std::shared_ptr<engine::Node> pre_;
};

}  // namespace orvendel::LevelSelect
