// What the pause and result panels share: the run scene that built them, and the slide-out
// that ends them. The run scene slides a panel in over its dim layer; the panel slides itself
// out to the right, removes the dim layer and itself, and then does what its button asked.
#pragma once

#include "engine/core/Layer.h"
#include "game/GameDescription.h"

#include <functional>
#include <memory>
#include <vector>

namespace gameScene {

class GameScene;

class Panel : public engine::Layer {
public:
    explicit Panel(GameScene* gameScene);

    GameScene* gameScene;  // the run scene that built the panel

    // How long the slide-out takes, in seconds, and how far it goes, in px.
    static constexpr double kSlideTime = 0.3;
    static constexpr double kSlideDistance = game::kDesignSize.width;  // one screen width

protected:
    // Moves the panel one screen width to the right; when it has left, removes the run
    // scene's dim layer, then the panel, then runs `followUp`. Removing the panel ends any
    // other slide-out still running on it, so only the first follow-up ever happens.
    void slideOut(std::function<void()> followUp);
    // Removes the panel the run scene holds in this kind's slot and empties the slot.
    virtual void removeFromScene() = 0;

    // A panel is laid out for a 1136 x 640 screen; on a taller or flatter screen the whole
    // layout moves to the visible area's middle, so that no part of it is cut off.
    engine::Vec2 onScreen(engine::Vec2 layoutPosition) const;
    // Places `node` at the screen place of `layoutPosition`, and again there whenever the
    // visible area changes.
    void place(engine::Node& node, engine::Vec2 layoutPosition);

public:
    // The panel takes the visible area's new size and moves its layout to its middle.
    void onVisibleSizeChanged(engine::Size from, engine::Size to) override;

protected:
    // Builds one of the panel's buttons and adds it at its layout position; the press
    // always clicks.
    std::shared_ptr<class ImageButton> addButton(const std::string& image, engine::Vec2 position,
                                                 std::function<void()> onPress,
                                                 std::function<void()> onRelease);

private:
    // The end of a slide-out: the dim layer and the panel go, then the follow-up runs.
    void leave(const std::function<void()>& followUp);

    struct Placed {
        std::weak_ptr<engine::Node> node;
        engine::Vec2 layoutPosition;
    };
    std::vector<Placed> placed_;
};

}  // namespace gameScene
