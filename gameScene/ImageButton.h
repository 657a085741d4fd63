// A button drawn from one image, as the game's screens use them: the touch-began on it is the
// press (the button takes the touch and grows to 1.1 times its size), the touch-ended of that
// touch is the release (normal size again, then the action), wherever the finger is lifted.
// Moving the finger in between does nothing; a touch the platform cancels only gives the
// button its size back.
#pragma once

#include "engine/core/Sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace gameScene {

class ImageButton : public engine::Sprite {
public:
    explicit ImageButton(const std::string& imagePath);
    static std::shared_ptr<ImageButton> create(const std::string& imagePath,
                                               std::function<void()> onPress,
                                               std::function<void()> onRelease);

    // Shows another image (a switch showing its new state).
    void setImage(const std::string& imagePath);
    const std::string& image() const { return image_; }
    // Whether a touch holds the button down now.
    bool isPressed() const { return pressedBy_ >= 0; }

    std::string className() const override { return "ImageButton"; }

    std::function<void()> onPress;    // runs at the press, once the button has grown
    std::function<void()> onRelease;  // runs at the release, once the button is back to size

    // Drawn size while held, relative to the normal size.
    static constexpr double kPressedScale = 1.1;

private:
    bool handleTouch(engine::TouchPhase phase, const engine::Touch& touch);

    std::string image_;
    int pressedBy_ = -1;  // the touch holding the button, or -1
};

}  // namespace gameScene
