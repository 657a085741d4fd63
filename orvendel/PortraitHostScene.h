// A scene that shows a screen laid out for a portrait design (640 x 1136) in the landscape
// window: the whole screen, scaled to fit the visible height and centred, with the sides
// left dark. Touches need no mapping of their own: they reach the screen's nodes through the
// same scale, so a point on the screen lands where it is drawn.
#pragma once

#include "engine/core/Layer.h"
#include "engine/ui/ClipNode.h"

#include <memory>

namespace orvendel {

class PortraitHostScene : public engine::Scene {
public:
    // The portrait design's size, px.
    static constexpr engine::Size kDesignSize{640, 1136};

    PortraitHostScene();

    // Shows `screen` (its origin at the design's bottom-left corner), replacing the earlier one.
    void setScreen(std::shared_ptr<engine::Node> screen);
    engine::Node* screen() const { return screen_.get(); }
    // Design px of the portrait screen per px of the landscape design.
    double stageScale() const { return stage_->getScale(); }
    // A point of the portrait design in the landscape window's coordinates (tests, scripts).
    engine::Vec2 toWindow(engine::Vec2 portraitPoint) const;

    void onEnter() override;
    // The engine tells the running scene of a new visible area at once: fit the stage to it.
    void onVisibleSizeChanged(engine::Size from, engine::Size to) override;
    std::string className() const override { return "PortraitHostScene"; }

private:
    // Fits the stage to the visible area as it is now.
    void layOut();

    std::shared_ptr<engine::ColorLayer> backdrop_;
    std::shared_ptr<engine::ClipNode> stage_;  // the portrait design, clipped to its own size
    std::shared_ptr<engine::Node> screen_;
    bool laidOut_ = false;
};

}  // namespace orvendel
