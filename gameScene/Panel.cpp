/*
 * Runs the end of a panel's life and keeps its nodes in the middle of screens of other heights. A
 * button's release can start slideOut, whose action ends in leave: the dim layer goes, then the
 * panel, and the follow-up runs last. Nodes set through place are remembered with their layout
 * position, so a size change can set them again.
 */
#include "gameScene/Panel.h"

#include "engine/action/Actions.h"
#include "game/Music.h"
#include "gameScene/GameScene.h"
#include "gameScene/ImageButton.h"
#include "gameScene/PanelTrace.h"

namespace gameScene {

Panel::Panel(GameScene* scene) : gameScene(scene) {}

void Panel::slideOut(std::function<void()> followUp) {
    using namespace engine::actions;
    runAction(sequence({moveBy(kSlideTime, {kSlideDistance, 0}),
                        callFunc([this, followUp = std::move(followUp)] { leave(followUp); })}));
}

void Panel::leave(const std::function<void()>& followUp) {
    // Removing the panel must not free it while this call still runs on it.
    auto self = shared_from_this();
    if (gameScene->colorLayer) {
        gameScene->colorLayer->removeFromParent();
        gameScene->colorLayer = nullptr;
        tracePanel("colorLayer", "remove");
    }
    removeFromScene();
    if (gameScene->scoreLabel) gameScene->scoreLabel->setVisible(true);
    followUp();
}

// Shifts only y, by half the panel's height less half the design height: in a panel 768 high, y
// 400 becomes 400 + 384 - 320 = 464.
engine::Vec2 Panel::onScreen(engine::Vec2 layoutPosition) const {
    constexpr double layoutMiddle = game::kDesignSize.height / 2;
    return {layoutPosition.x, layoutPosition.y + getContentSize().height / 2 - layoutMiddle};
}

void Panel::place(engine::Node& node, engine::Vec2 layoutPosition) {
    node.setPosition(onScreen(layoutPosition));
    placed_.push_back({node.weak_from_this(), layoutPosition});
}

void Panel::onVisibleSizeChanged(engine::Size from, engine::Size to) {
    // The base class goes first, because onScreen reads the content size.
    Layer::onVisibleSizeChanged(from, to);
    for (const Placed& p : placed_) {
        // Nodes are held weakly, so one that is already gone is skipped.
        if (auto node = p.node.lock()) node->setPosition(onScreen(p.layoutPosition));
    }
}

std::shared_ptr<ImageButton> Panel::addButton(const std::string& image, engine::Vec2 position,
                                              std::function<void()> onPress,
                                              std::function<void()> onRelease) {
    auto button = ImageButton::create(
        image,
        [onPress = std::move(onPress)] {
            game::Music::playSound("click");
            // Buttons without a press action pass null, and calling an empty std::function would
            // throw.
            if (onPress) onPress();
        },
        std::move(onRelease));
    place(*button, position);
    addChild(button);
    return button;
}

}  // namespace gameScene
