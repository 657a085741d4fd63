/*
 * Wraps an image in an unrotated frame covering all of it.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

std::shared_ptr<SpriteFrame> SpriteFrame::wholeImage(std::shared_ptr<Image> image) {
    auto f = std::make_shared<SpriteFrame>();
    // Read before the move below, which leaves `image` null.
    double w = image->width(), h = image->height();
    f->image = std::move(image);
    f->rect = {0, 0, w, h};
    f->sourceSize = {w, h};
    return f;
}

}  // namespace engine
