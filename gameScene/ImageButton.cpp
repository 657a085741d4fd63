/*
 * Ties a button's press and release to the touch that began it. The constructor routes touches to
 * handleTouch, which keeps the holding touch's id in pressedBy_ and runs the two callbacks that
 * create stores.
 */
#include "gameScene/ImageButton.h"

#include "engine/render/Image.h"

namespace gameScene {

ImageButton::ImageButton(const std::string& imagePath) {
    setImage(imagePath);
    setTouchHandler([this](engine::TouchPhase phase, const engine::Touch& touch) {
        return handleTouch(phase, touch);
    });
}

std::shared_ptr<ImageButton> ImageButton::create(const std::string& imagePath,
                                                 std::function<void()> onPress,
                                                 std::function<void()> onRelease) {
    auto button = std::make_shared<ImageButton>(imagePath);
    button->onPress = std::move(onPress);
    button->onRelease = std::move(onRelease);
    return button;
}

void ImageButton::setImage(const std::string& imagePath) {
    image_ = imagePath;
    setSpriteFrame(engine::SpriteFrame::wholeImage(engine::ImageCache::get(imagePath)));
}

bool ImageButton::handleTouch(engine::TouchPhase phase, const engine::Touch& touch) {
    switch (phase) {
        case engine::TouchPhase::Began:
            // One finger at a time: a second one on a held button is not a second press.
            if (isPressed()) return false;
            // Set before onPress runs, so isPressed() is already true inside the callback.
            pressedBy_ = touch.id;
            setScale(kPressedScale);
            if (onPress) onPress();
            return true;
        case engine::TouchPhase::Moved:
            return false;
        case engine::TouchPhase::Ended:
            // With touch 3 holding and touch 5 lifted, 5 differs from pressedBy_ and the button
            // stays down until 3 ends.
            if (touch.id != pressedBy_) return false;
            pressedBy_ = -1;
            setScale(1);
            // Runs after the reset, so the callback sees a released button; no member is read
            // afterwards, as the callback may replace the whole screen.
            if (onRelease) onRelease();
            return false;
        case engine::TouchPhase::Cancelled:
            if (touch.id != pressedBy_) return false;
            pressedBy_ = -1;
            setScale(1);
            return false;
    }
    return false;
}

}  // namespace gameScene
