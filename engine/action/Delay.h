// Waits a fixed time, then ends at exactly start + duration.
#pragma once

#include "engine/action/Action.h"
#include "engine/action/Clock.h"

namespace engine {

class Delay : public Action, public TimerTarget {
public:
    explicit Delay(double seconds) : duration_(toMicros(seconds)) {}
    Micros duration() const override { return duration_; }
    void fire(Micros t) override { done(t); }

protected:
    void onStart(Micros t) override;
    void onStop() override;

private:
    Micros duration_;
};

}  // namespace engine
