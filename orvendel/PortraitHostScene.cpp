/*
 * Keeps a fixed-size stage fitted to a visible area that can change. Construction, entry, size
 * notices and a repeating timer all lead to layOut, which returns early when nothing changed. The
 * shown screen is a child of the stage, so it follows each new fit without being touched itself.
 */
#include "orvendel/PortraitHostScene.h"

#include "engine/core/Director.h"

namespace orvendel {

namespace {
constexpr engine::Color4B kBackdrop{24, 28, 40, 255};
constexpr double kLayoutCheckSeconds = 0.1;
}  // namespace

PortraitHostScene::PortraitHostScene()
    : backdrop_(std::make_shared<engine::ColorLayer>(kBackdrop)),
      stage_(std::make_shared<engine::ClipNode>(kDesignSize)) {
    addChild(backdrop_, -1);
    addChild(stage_);
    layOut();
    // The window can change shape while the screen shows (a resize, full screen).
    schedule([this] { layOut(); }, kLayoutCheckSeconds);
}

void PortraitHostScene::onEnter() {
    // The window may have changed shape since the scene was made.
    layOut();
    engine::Scene::onEnter();
}

void PortraitHostScene::onVisibleSizeChanged(engine::Size from, engine::Size to) {
    engine::Scene::onVisibleSizeChanged(from, to);
    // Clearing the flag forces a new fit even if the content size already equals the new area.
    laidOut_ = false;
    layOut();
}

void PortraitHostScene::layOut() {
    const engine::Size visible = engine::Director::get().getVisibleSize();
    if (laidOut_ && visible == getContentSize()) return;
    laidOut_ = true;
    setContentSize(visible);
    backdrop_->setContentSize(visible);
    // Only height sets the scale: a visible area of 1280 x 568 gives 0.5, a stage 320 wide and an
    // x of 480.
    const double scale = visible.height / kDesignSize.height;
    stage_->setScale(scale);
    stage_->setPosition((visible.width - kDesignSize.width * scale) / 2, 0);
}

void PortraitHostScene::setScreen(std::shared_ptr<engine::Node> screen) {
    // The old screen is detached while screen_ still points to it; passing null just leaves the
    // stage empty.
    if (screen_) screen_->removeFromParent();
    screen_ = std::move(screen);
    if (screen_) stage_->addChild(screen_);
}

engine::Vec2 PortraitHostScene::toWindow(engine::Vec2 portraitPoint) const {
    return stage_->convertToWorldSpace(portraitPoint);
}

}  // namespace orvendel
