// Runs actions one after the other; each starts at the instant the previous one ended.
#pragma once

#include "engine/action/Action.h"

#include <vector>

namespace engine {

class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps);
    Micros duration() const override;

protected:
    void onStart(Micros t) override;
    void onStop() override;
    void childDone(Action& child, Micros t) override;

private:
    std::vector<ActionPtr> steps_;
    size_t index_ = 0;
};

}  // namespace engine
