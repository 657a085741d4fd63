// A push button with a normal and a pressed image. A touch that begins on it holds it down
// (the pressed image shows while the finger stays on it); lifting the finger on the button
// is a click, lifting it elsewhere or a cancelled touch is not.
#pragma once

#include "engine/core/Sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class PushButton : public Sprite {
public:
    // `pressedImage` empty: the normal image serves for both.
    PushButton(const std::string& normalImage, const std::string& pressedImage);

    void setClickHandler(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    // A button that is not enabled takes no touches.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Whether a touch holds the button down with the finger on it now.
    bool isHighlighted() const { return highlighted_; }

    std::string className() const override { return "PushButton"; }

private:
    bool handleTouch(TouchPhase phase, const Touch& touch);
    void setHighlighted(bool highlighted);
    bool under(Vec2 worldPoint) const { return getWorldBox().contains(worldPoint); }

    std::shared_ptr<SpriteFrame> normal_;
    std::shared_ptr<SpriteFrame> pressed_;
    std::function<void()> onClick_;
    bool enabled_ = true;
    bool highlighted_ = false;
    int touchId_ = -1;
};

}  // namespace engine
