// A periodic update: repeat for ever (wait T, call f), as one action. It calls f at exactly
// start + T, start + 2T, ... and waits again at the very instant each call returns, just as
// the composed form would; being one object, one event touches one object.
#pragma once

#include "engine/action/Action.h"
#include "engine/action/Clock.h"

#include <functional>

namespace engine {

class PeriodicUpdate : public TimerTarget, public Action {
public:
    // The interval must be positive, or the update would repeat for ever in one instant.
    PeriodicUpdate(std::function<void()> fn, double intervalSeconds);
    Micros duration() const override { return kForever; }
    void fire(Micros t) override;

protected:
    void onStart(Micros t) override;
    void onStop() override;

private:
    void waitFrom(Micros t);

    std::function<void()> fn_;
    Micros interval_;
};

}  // namespace engine
