// Image menu buttons: items drawn from a normal, a selected and (optionally) a disabled
// image, held by a menu that tracks one finger across them. A touch that begins on an
// enabled item selects it; moving the finger selects whichever item is under it (or none);
// lifting it activates the item under it. The menu is a plain node that places its items in
// its own coordinates; touches are taken only on its items.
//
//   auto next = std::make_shared<engine::ImageMenuItem>("add.png", "add.png", "", [&] { ... });
//   auto menu = std::make_shared<engine::ImageMenu>();
//   menu->addItem(next);
//   menu->alignItemsHorizontally(20);   // centred on the menu's origin
//   menu->setPosition(568, 80);
#pragma once

#include "engine/core/Sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ImageMenuItem : public Sprite {
public:
    // Empty `selectedImage` / `disabledImage`: the normal image serves.
    ImageMenuItem(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disabledImage, std::function<void()> onActivate);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void activate();

    std::string className() const override { return "ImageMenuItem"; }

private:
    void showFrame();

    std::shared_ptr<SpriteFrame> normalFrame_, selectedFrame_, disabledFrame_;
    std::function<void()> onActivate_;
    bool enabled_ = true;
    bool selected_ = false;
};

class ImageMenu : public Node {
public:
    void addItem(std::shared_ptr<ImageMenuItem> item, int z = 0);
    const std::vector<std::shared_ptr<ImageMenuItem>>& items() const { return items_; }
    // Lays the items out in a row (or a column), `padding` apart, centred on the menu's
    // origin.
    void alignItemsHorizontally(double padding);
    void alignItemsVertically(double padding);

    std::string className() const override { return "ImageMenu"; }

private:
    // Every item forwards its touches here, so that one finger can move across them.
    bool handleTouch(TouchPhase phase, const Touch& touch);
    ImageMenuItem* itemAt(Vec2 worldPoint) const;
    void select(ImageMenuItem* item);

    std::vector<std::shared_ptr<ImageMenuItem>> items_;
    std::weak_ptr<ImageMenuItem> selected_;
    int touchId_ = -1;
};

}  // namespace engine
