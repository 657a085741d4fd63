// Runs an action again and again; each run starts at the instant the previous one ended.
#pragma once

#include "engine/action/Action.h"

namespace engine {

class RepeatForever : public Action {
public:
    // The inner action must take time, or it would repeat for ever in one instant.
    explicit RepeatForever(ActionPtr inner);
    Micros duration() const override { return kForever; }

protected:
    void onStart(Micros t) override;
    void onStop() override;
    void childDone(Action& child, Micros t) override;

private:
    ActionPtr inner_;
};

}  // namespace engine
