#include "orvendel/LevelSelect/SelectScene.h"

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/ui/ImageMenu.h"

#include <algorithm>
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
    layout_ = engine::Node::create();
    addChild(layout_);
    std::vector<engine::NodePtr> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(
            std::make_shared<engine::ColorLayer>(randomColour(), engine::Size{240, 140}));
    carousel_ = PaiScene_rank::create(std::nullopt, std::move(items), 200, 150, 0, 600, 400);
    layout_->addChild(carousel_);

    auto next = std::make_shared<engine::ImageMenuItem>("gameScene/add.png", "gameScene/add.png",
                                                        "", [this] { carousel_->next(); });
    auto pre = std::make_shared<engine::ImageMenuItem>(
        "gameScene/jineng1_0.png", "gameScene/jineng1_1.png", "", [this] { carousel_->pre(); });
    next->setPosition(kNextButton);
    pre->setPosition(kPreButton);
    auto menu = std::make_shared<engine::ImageMenu>();
    menu->addItem(next);
    menu->addItem(pre);
    layout_->addChild(menu, 1);
    next_ = next;
    pre_ = pre;
    centre();
}

void SelectScene::onVisibleSizeChanged(engine::Size from, engine::Size to) {
    Scene::onVisibleSizeChanged(from, to);
    centre();
}

void SelectScene::centre() {
    // The box of what shows at rest, in the layout's own coordinates: the item centred in
    // the carousel's view, and the buttons.
    const engine::Node& view = *carousel_->scrollView();
    const engine::Size item = carousel_->items.front()->getContentSize();
    const engine::Vec2 viewAt = view.getPosition();
    const engine::Size viewSize = view.getContentSize();
    double left = viewAt.x + (viewSize.width - item.width) / 2;
    double right = left + item.width;
    double bottom = viewAt.y + (viewSize.height - item.height) / 2;
    double top = bottom + item.height;
    for (const engine::Node* button : {next_.get(), pre_.get()}) {
        const engine::Size s = button->getContentSize();
        const engine::Vec2 at = button->getPosition();
        left = std::min(left, at.x - s.width / 2);
        right = std::max(right, at.x + s.width / 2);
        bottom = std::min(bottom, at.y - s.height / 2);
        top = std::max(top, at.y + s.height / 2);
    }
    const engine::Size visible = engine::Director::get().getVisibleSize();
    layout_->setPosition(visible.width / 2 - (left + right) / 2,
                         visible.height / 2 - (bottom + top) / 2);
}

}  // namespace orvendel::LevelSelect
