// Short constructors for every action, so that game code reads like a recipe:
//   node->runAction(sequence({animate(frames, 0.1), hide(), callFunc(f), removeSelf()}));
#pragma once

#include "engine/action/Animate.h"
#include "engine/action/Delay.h"
#include "engine/action/InstantActions.h"
#include "engine/action/PeriodicUpdate.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/action/TweenActions.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine::actions {

// Delay's constructor turns the seconds into whole microseconds; zero or less ends at the very
// instant it starts.
inline ActionPtr delay(double seconds) {
    return std::make_shared<Delay>(seconds);
}
inline ActionPtr callFunc(std::function<void()> fn) {
    return std::make_shared<CallFunc>(std::move(fn));
}
// Throws std::invalid_argument when a step is null; an empty list is accepted and ends as soon as
// it starts.
inline ActionPtr sequence(std::vector<ActionPtr> steps) {
    return std::make_shared<Sequence>(std::move(steps));
}
// Throws std::invalid_argument for a null action or one of duration 0: repeatForever(hide())
// throws, while repeatForever(sequence({hide(), delay(0.5)})) is accepted.
inline ActionPtr repeatForever(ActionPtr inner) {
    return std::make_shared<RepeatForever>(std::move(inner));
}
inline ActionPtr moveBy(double seconds, Vec2 delta) {
    return std::make_shared<MoveBy>(seconds, delta);
}
inline ActionPtr moveTo(double seconds, Vec2 to) {
    return std::make_shared<MoveTo>(seconds, to);
}
inline ActionPtr scaleTo(double seconds, double scale) {
    return std::make_shared<ScaleTo>(seconds, scale);
}
// Fades from whatever opacity the target has when the action starts, not from 255.
inline ActionPtr fadeOut(double seconds) {
    return std::make_shared<FadeTo>(seconds, 0);
}
inline ActionPtr fadeTo(double seconds, uint8_t opacity) {
    return std::make_shared<FadeTo>(seconds, opacity);
}
inline ActionPtr hide() {
    return std::make_shared<Hide>();
}
inline ActionPtr show() {
    return std::make_shared<Show>();
}
// Belongs at the end of a sequence: when the removal stops the sequence, later steps don't run.
inline ActionPtr removeSelf() {
    return std::make_shared<RemoveSelf>();
}
// A move to `to` with the back-out easing curve.
inline ActionPtr moveToBackOut(double seconds, Vec2 to) {
    // Kept as a MoveTo pointer until the easing is set, because setEasing belongs to TweenAction.
    auto move = std::make_shared<MoveTo>(seconds, to);
    move->setEasing(easeBackOut);
    return move;
}
inline ActionPtr animate(std::vector<std::shared_ptr<SpriteFrame>> frames, double delay) {
    return std::make_shared<Animate>(std::move(frames), delay);
}
// With no frames the animation has duration 0, so repeatForever throws instead of returning an
// action.
inline ActionPtr animateForever(std::vector<std::shared_ptr<SpriteFrame>> frames, double delay) {
    return repeatForever(animate(std::move(frames), delay));
}

}  // namespace engine::actions
