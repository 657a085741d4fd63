/*
 * Follows one touch at a time through touchId_, where -1 means none, and swaps the button's image
 * as the finger leaves and returns. The click callback runs on the lift, after the pressed state
 * has been cleared.
 */
#include "engine/ui/PushButton.h"

#include "engine/render/Image.h"

namespace engine {

// pressed_ may copy normal_, so normal_ must stay declared first.
PushButton::PushButton(const std::string& normalImage, const std::string& pressedImage)
    : normal_(SpriteFrame::wholeImage(ImageCache::get(normalImage))),
      pressed_(pressedImage.empty() ? normal_
                                    : SpriteFrame::wholeImage(ImageCache::get(pressedImage))) {
    setSpriteFrame(normal_);
    setTouchHandler([this](TouchPhase phase, const Touch& t) { return handleTouch(phase, t); });
}

void PushButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        // Forgetting the touch means its later lift no longer matches and cannot click.
        touchId_ = -1;
        setHighlighted(false);
    }
}

void PushButton::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setSpriteFrame(highlighted ? pressed_ : normal_);
}

bool PushButton::handleTouch(TouchPhase phase, const Touch& t) {
    switch (phase) {
        case TouchPhase::Began:
            if (!enabled_ || touchId_ >= 0) return false;
            touchId_ = t.id;
            setHighlighted(true);
            return true;
        case TouchPhase::Moved:
            if (t.id == touchId_) setHighlighted(under(t.location));
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (t.id != touchId_) return false;
            touchId_ = -1;
            const bool click = phase == TouchPhase::Ended && under(t.location);
            setHighlighted(false);
            // Runs last, so the handler finds the button released and may change its state.
            if (click && onClick_) onClick_();
            return true;
        }
    }
    return false;
}

}  // namespace engine
