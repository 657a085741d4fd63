/*
 * Builds its whole content in the constructor: coloured blocks handed to a carousel, then a menu
 * whose two callbacks forward to that carousel. The scene keeps no selection of its own; the
 * carousel works out the current item on each press.
 */
#include "orvendel/LevelSelect/SelectScene.h"

#include "engine/core/Random.h"
#include "engine/ui/ImageMenu.h"

#include <vector>

namespace orvendel::LevelSelect {

namespace {

// Each channel drawn on its own from the game's one generator, so a seed repeats the colours.
engine::Color4B randomColour() {
    auto channel = [] { return static_cast<uint8_t>(engine::Random::uniformInt(1, 250)); };
    // Separate statements fix the order of the draws, which a repeatable seed depends on.
    uint8_t r = channel();
    uint8_t g = channel();
    uint8_t b = channel();
    return {r, g, b, 250};
}

}  // namespace

SelectScene::SelectScene() {
    std::vector<engine::NodePtr> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(
            std::make_shared<engine::ColorLayer>(randomColour(), engine::Size{240, 140}));
    // At rest the neighbour's left edge is at 180 + 440 = 620, just outside the 600 px view, so
    // one item shows at a time.
    carousel_ = PaiScene_rank::create(std::nullopt, std::move(items), 200, 150, 0, 600, 400);
    addChild(carousel_);

    auto next = std::make_shared<engine::ImageMenuItem>("gameScene/add.png", "gameScene/add.png",
                                                        "", [this] { carousel_->next(); });
    auto pre = std::make_shared<engine::ImageMenuItem>(
        "gameScene/jineng1_0.png", "gameScene/jineng1_1.png", "", [this] { carousel_->pre(); });
    next->setPosition(kNextButton);
    pre->setPosition(kPreButton);
    auto menu = std::make_shared<engine::ImageMenu>();
    menu->addItem(next);
    menu->addItem(pre);
    addChild(menu, 1);
}

}  // namespace orvendel::LevelSelect
