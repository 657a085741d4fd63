/*
 * Keeps each item's image in step with its enabled and selected flags, and sends the touches of
 * all items through one handler in the menu. That handler follows a single touch from start to
 * end: it looks up the item under the finger, moves the selection there, and runs the item's
 * callback on a matching lift. Drawing and hit tests go by child order, alignment by the order of
 * adding.
 */
#include "engine/ui/ImageMenu.h"

#include "engine/render/Image.h"

namespace engine {

namespace {
std::shared_ptr<SpriteFrame> frameOr(const std::string& path, std::shared_ptr<SpriteFrame> dflt) {
    return path.empty() ? std::move(dflt) : SpriteFrame::wholeImage(ImageCache::get(path));
}
}  // namespace

// The fallbacks copy normalFrame_, so it must stay declared before the other two frames in the
// class.
ImageMenuItem::ImageMenuItem(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, std::function<void()> onActivate)
    : normalFrame_(SpriteFrame::wholeImage(ImageCache::get(normalImage))),
      selectedFrame_(frameOr(selectedImage, normalFrame_)),
      disabledFrame_(frameOr(disabledImage, normalFrame_)),
      onActivate_(std::move(onActivate)) {
    showFrame();
}

void ImageMenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Enabling the item again does not bring the selection back.
    if (!enabled) selected_ = false;
    showFrame();
}

void ImageMenuItem::setSelected(bool selected) {
    selected_ = selected && enabled_;
    showFrame();
}

void ImageMenuItem::activate() {
    if (enabled_ && onActivate_) onActivate_();
}

void ImageMenuItem::showFrame() {
    setSpriteFrame(!enabled_ ? disabledFrame_ : selected_ ? selectedFrame_ : normalFrame_);
}

void ImageMenu::addItem(std::shared_ptr<ImageMenuItem> item, int z) {
    if (!item) return;
    item->setTouchHandler(
        [this](TouchPhase phase, const Touch& t) { return handleTouch(phase, t); });
    addChild(item, z);
    items_.push_back(std::move(item));
}

void ImageMenu::alignItemsHorizontally(double padding) {
    // Starting at minus one padding cancels the one added after the last item. Widths 100 and 60
    // with padding 20 give 180, so the row runs from -90 to 90 and the second item starts at 30.
    double total = -padding;
    for (const auto& item : items_) total += item->getBoundingBox().width + padding;
    double x = -total / 2;
    for (const auto& item : items_) {
        const double w = item->getBoundingBox().width;
        const Vec2 a = item->getAnchorPoint();
        item->setPosition(x + w * a.x, 0);
        x += w + padding;
    }
}

void ImageMenu::alignItemsVertically(double padding) {
    double total = -padding;
    for (const auto& item : items_) total += item->getBoundingBox().height + padding;
    double y = total / 2;
    for (const auto& item : items_) {
        const double h = item->getBoundingBox().height;
        const Vec2 a = item->getAnchorPoint();
        // y is the item's top edge, so the anchor's distance below the top is h * (1 - a.y): the
        // first item added ends up highest.
        item->setPosition(0, y - h * (1 - a.y));
        y -= h + padding;
    }
}

ImageMenuItem* ImageMenu::itemAt(Vec2 worldPoint) const {
    // Front-most first, as they are drawn.
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<ImageMenuItem*>(it->get());
        // Hidden and disabled items are passed over, so an item behind one can still be hit.
        if (item && item->isVisible() && item->isEnabled() &&
            item->getWorldBox().contains(worldPoint))
            return item;
    }
    return nullptr;
}

void ImageMenu::select(ImageMenuItem* item) {
    auto current = selected_.lock();
    if (current.get() == item) return;
    if (current) current->setSelected(false);
    selected_.reset();
    if (!item) return;
    item->setSelected(true);
    // The item must be owned by a shared_ptr; the menu keeps only a weak reference to the
    // selection.
    selected_ = std::static_pointer_cast<ImageMenuItem>(item->shared_from_this());
}

bool ImageMenu::handleTouch(TouchPhase phase, const Touch& t) {
    switch (phase) {
        case TouchPhase::Began: {
            if (touchId_ >= 0 || !isVisibleInTree()) return false;
            ImageMenuItem* item = itemAt(t.location);
            if (!item) return false;
            touchId_ = t.id;
            select(item);
            return true;
        }
        case TouchPhase::Moved:
            if (t.id == touchId_) select(itemAt(t.location));
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (t.id != touchId_) return false;
            touchId_ = -1;
            // This shared pointer keeps the item alive while its callback runs, and the touch and
            // selection are already cleared by then.
            auto item = selected_.lock();
            select(nullptr);
            if (phase == TouchPhase::Ended && item && itemAt(t.location) == item.get())
                item->activate();
            return true;
        }
    }
    return false;
}

}  // namespace engine
