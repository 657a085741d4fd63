// A frame animation on a sprite: frame k shows from start + k × delay; the animation starts
// on its first frame and, played once, ends at start + frames × delay.
#pragma once

#include "engine/action/Action.h"
#include "engine/action/Clock.h"
#include "engine/core/FrameCursor.h"
#include "engine/render/SpriteFrame.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Sprite;

class Animate : public TimerTarget, public Action {
public:
    Animate(std::vector<std::shared_ptr<SpriteFrame>> frames, double delaySeconds);
    Micros duration() const override;
    void fire(Micros t) override;

    // Frames named by a pattern with a four-digit index: ("run%04d", 0, 14) gives run0000..run0014.
    // A pattern without exactly one "%d" or "%0Nd" gives no frames and one console line.
    static std::vector<std::shared_ptr<SpriteFrame>> framesFromPattern(const std::string& pattern,
                                                                       int first, int last);
    // The pattern with `index` in place of its one "%d" or "%0Nd" ("%%" is a "%"), or nothing
    // when it has no such place, or more than one, or any other "%".
    static std::optional<std::string> frameName(const std::string& pattern, int index);

protected:
    void onStart(Micros t) override;
    void onStop() override;

private:
    Micros frameTime(size_t k) const {
        return start_ + static_cast<Micros>(std::llround(static_cast<double>(k) * delay_ * 1e6));
    }
    void show(size_t k);

    // What a frame switch touches comes first, in this object: the sprite follows the cursor
    // here, so that a switch between frames of one size writes an index and nothing else.
    Sprite* sprite_ = nullptr;  // the target, when it is a sprite
    Micros start_ = 0;
    size_t index_ = 0;  // the frame reached
    double delay_;
    FrameCursor cursor_;
    bool byIndex_ = false;   // no frame is null: the sprite can follow the cursor
    bool sameSize_ = false;  // and every frame has one source size
};

}  // namespace engine
