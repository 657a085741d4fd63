#include "engine/action/TweenActions.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

TweenAction::~TweenAction() {
    // The clock keeps a plain pointer in its continuous list, which must not outlive this object.
    if (registered_) Director::get().clock().removeContinuous(this);
}

void TweenAction::onStart(Micros t) {
    start_ = t;
    begin();
    if (duration_ <= 0) {
        apply(1.0);
        done(t);
        return;
    }
    apply(ease_ ? ease_(0.0) : 0.0);
    Director::get().clock().addContinuous(this);
    registered_ = true;
    Director::get().clock().schedule(*this, t + duration_, [this] {
        return std::shared_ptr<TimerTarget>(shared_from_this(), this);
    });
}

void TweenAction::bringTo(Micros t) {
    if (!isRunning()) return;
    double p =
        std::clamp(static_cast<double>(t - start_) / static_cast<double>(duration_), 0.0, 1.0);
    apply(ease_ ? ease_(p) : p);
}

void TweenAction::fire(Micros t) {
    apply(ease_ ? ease_(1.0) : 1.0);
    // Must come before done, which may lead to this action being started again: removing
    // afterwards would take out the new registration.
    Director::get().clock().removeContinuous(this);
    registered_ = false;
    done(t);
}

void TweenAction::onStop() {
    Director::get().clock().cancel(*this);
    if (registered_) Director::get().clock().removeContinuous(this);
    registered_ = false;
}

// Every value is computed from the start value, the eased progress of the elapsed time and
// the target, never by adding a step per frame: a tween is at the same value at the same
// instant whatever the frame rate, and ends exactly on its target (std::lerp gives the end
// value itself at p = 1).

void MoveBy::begin() {
    from_ = target_->getPosition();
    placed_ = from_;
}

void MoveBy::apply(double p) {
    // Relative: whatever other actions moved the node by since this move last placed it is
    // carried along, so that two moves of one node add up instead of fighting.
    from_ = from_ + (target_->getPosition() - placed_);
    placed_ = p == 1.0 ? from_ + delta_ : from_ + delta_ * p;
    target_->setPosition(placed_);
}

void MoveTo::begin() {
    from_ = target_->getPosition();
}

void MoveTo::apply(double p) {
    target_->setPosition({std::lerp(from_.x, to_.x, p), std::lerp(from_.y, to_.y, p)});
}

void ScaleTo::begin() {
    fromX_ = target_->getScaleX();
    fromY_ = target_->getScaleY();
}

void ScaleTo::apply(double p) {
    target_->setScaleX(std::lerp(fromX_, toX_, p));
    target_->setScaleY(std::lerp(fromY_, toY_, p));
}

void FadeTo::begin() {
    from_ = target_->getOpacity();
}

void FadeTo::apply(double p) {
    const double v = std::lerp(static_cast<double>(from_), static_cast<double>(to_), p);
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
}

double easeBackOut(double p) {
    constexpr double s = 1.70158;
    // q runs from -1 to 0, giving exactly 1 at the end; p 0.5 gives about 1.088, already past the
    // target.
    double q = p - 1;
    return q * q * ((s + 1) * q + s) + 1;
}

}  // namespace engine
