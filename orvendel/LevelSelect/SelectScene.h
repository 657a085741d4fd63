// The level-select demo: ten coloured items in a snapping carousel, with a button that steps
// to the next item and one that steps back.
#pragma once

#include "engine/core/Layer.h"
#include "orvendel/LevelSelect/ScrollLayer.h"

#include <memory>

namespace orvendel::LevelSelect {

class SelectScene : public engine::Scene {
public:
    SelectScene();

    PaiScene_rank& carousel() const { return *carousel_; }
    // The two step buttons' centres, design px.
    static constexpr engine::Vec2 kNextButton{390, 60};
    static constexpr engine::Vec2 kPreButton{510, 60};

    std::string className() const override { return "SelectScene"; }

private:
    std::shared_ptr<PaiScene_rank> carousel_;
};

}  // namespace orvendel::LevelSelect
