// Continuous actions: moves, scales and fades over a duration, brought to each event's
// instant by the clock, optionally through an easing curve. Each value is a function of the
// start value, the elapsed time and the target (and, for a relative move, of what other
// actions moved the node by), so it is the same at any frame rate and exact at the end.
#pragma once

#include "engine/action/Action.h"
#include "engine/action/Clock.h"
#include "engine/core/Geometry.h"

#include <functional>

namespace engine {

class TweenAction : public Action, public TimerTarget, public Continuous {
public:
    explicit TweenAction(double seconds) : duration_(toMicros(seconds)) {}
    ~TweenAction() override;
    Micros duration() const override { return duration_; }
    // Maps linear progress (0..1) to eased progress.
    void setEasing(std::function<double(double)> ease) { ease_ = std::move(ease); }

    void fire(Micros t) override;
    void bringTo(Micros t) override;

protected:
    void onStart(Micros t) override;
    void onStop() override;
    // Captures the target's start values.
    virtual void begin() = 0;
    // Applies eased progress p (0 at start, 1 at the end; may overshoot with easing).
    virtual void apply(double p) = 0;

private:
    Micros duration_;
    Micros start_ = 0;
    bool registered_ = false;
    std::function<double(double)> ease_;
};

class MoveBy : public TweenAction {
public:
    MoveBy(double seconds, Vec2 delta) : TweenAction(seconds), delta_(delta) {}

protected:
    void begin() override;
    void apply(double p) override;

private:
    Vec2 delta_;
    Vec2 from_;    // the start, plus what other actions have moved the node by since
    Vec2 placed_;  // where this move last put the node
};

class MoveTo : public TweenAction {
public:
    MoveTo(double seconds, Vec2 to) : TweenAction(seconds), to_(to) {}

protected:
    void begin() override;
    void apply(double p) override;

private:
    Vec2 to_;
    Vec2 from_;
};

class ScaleTo : public TweenAction {
public:
    ScaleTo(double seconds, double scale) : TweenAction(seconds), toX_(scale), toY_(scale) {}

protected:
    void begin() override;
    void apply(double p) override;

private:
    double toX_, toY_;
    double fromX_ = 1, fromY_ = 1;
};

class FadeTo : public TweenAction {
public:
    FadeTo(double seconds, uint8_t opacity) : TweenAction(seconds), to_(opacity) {}

protected:
    void begin() override;
    void apply(double p) override;

private:
    uint8_t to_;
    uint8_t from_ = 255;
};

// The standard back-out curve (overshoot 1.70158): passes the target a little and settles.
double easeBackOut(double p);

}  // namespace engine
