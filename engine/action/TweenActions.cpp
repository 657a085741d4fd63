/*
 * Drives moves, scales and fades from linear progress, optionally eased. Starting captures the
 * node's values, then registers with the clock both for being brought to each instant and for one
 * event at the end. That event applies the final value and ends the action.
 */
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

void MoveBy::begin() {
    from_ = target_->getPosition();
    // Cleared on each start, so a repeated move adds its full delta again.
    previous_ = {0, 0};
}

void MoveBy::apply(double p) {
    // Relative: other moves of the same node add up instead of fighting.
    Vec2 now = delta_ * p;
    // Adds only the change since the last call: with a delta of 100, going from p 0.25 to 0.5 adds
    // 25.
    Vec2 pos = target_->getPosition() + (now - previous_);
    previous_ = now;
    target_->setPosition(pos);
}

void MoveTo::begin() {
    from_ = target_->getPosition();
}

void MoveTo::apply(double p) {
    target_->setPosition(from_ + (to_ - from_) * p);
}

void ScaleTo::begin() {
    fromX_ = target_->getScaleX();
    fromY_ = target_->getScaleY();
}

void ScaleTo::apply(double p) {
    target_->setScaleX(fromX_ + (toX_ - fromX_) * p);
    target_->setScaleY(fromY_ + (toY_ - fromY_) * p);
}

void FadeTo::begin() {
    from_ = target_->getOpacity();
}

void FadeTo::apply(double p) {
    double v = from_ + (static_cast<double>(to_) - from_) * p;
    // Easing can overshoot: 0 to 255 at p 1.09 gives about 278, which would wrap in a uint8_t
    // without the clamp.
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
