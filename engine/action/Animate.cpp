#include "engine/action/Animate.h"

#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <cstdio>

namespace engine {

Animate::Animate(std::vector<std::shared_ptr<SpriteFrame>> frames, double delaySeconds)
    : frames_(std::move(frames)), delay_(delaySeconds) {}

Micros Animate::duration() const {
    return static_cast<Micros>(std::llround(static_cast<double>(frames_.size()) * delay_ * 1e6));
}

std::vector<std::shared_ptr<SpriteFrame>> Animate::framesFromPattern(const std::string& pattern,
                                                                     int first, int last) {
    std::vector<std::shared_ptr<SpriteFrame>> frames;
    for (int i = first; i <= last; ++i) {
        char name[256];
        std::snprintf(name, sizeof name, pattern.c_str(), i);
        frames.push_back(SpriteFrameCache::get(name));
    }
    return frames;
}

void Animate::show(size_t k) {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setSpriteFrame(frames_[k]);
}

void Animate::onStart(Micros t) {
    start_ = t;
    index_ = 0;
    if (frames_.empty() || duration() <= 0) {
        done(t);
        return;
    }
    show(0);
    Director::get().clock().schedule(std::shared_ptr<TimerTarget>(shared_from_this(), this),
                                     frameTime(1));
}

void Animate::fire(Micros t) {
    ++index_;
    if (index_ >= frames_.size()) {
        done(t);
        return;
    }
    show(index_);
    Director::get().clock().schedule(std::shared_ptr<TimerTarget>(shared_from_this(), this),
                                     frameTime(index_ + 1));
}

void Animate::onStop() {
    Director::get().clock().cancel(*this);
}

}  // namespace engine
