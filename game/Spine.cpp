#include "game/Spine.h"

#include "engine/render/Image.h"
#include "game/LeaveRun.h"
#include "game/RunState.h"

namespace game {

Spine::Spine(RunWorld* layer, double spineX, double spineY)
    : engine::Sprite(engine::SpriteFrame::wholeImage(engine::ImageCache::get("gameui/spine.png"))),
      gameLayer(layer),
      x(spineX),
      y(spineY) {
    schedule([this] { update(); }, deltatime);
}

void Spine::update() {
    const RunState& run = runState();
    if (!run.gameRun) return;
    if (x - run.nowX <= -200) remove();
}

void Spine::remove() {
    leaveRun(runState().spineThings, *this);
}

engine::Rect Spine::getRect() const {
    // From 25 px inside the drawn left edge to 5 px inside the right, and up to 5 px below
    // the top.
    engine::Size size = getContentSize();
    return {x - size.width / 2 + 15, y - size.height / 2, size.width - 30, size.height - 5};
}

}  // namespace game
