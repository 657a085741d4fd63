// Actions that take no time: a call, hiding, showing, removing the target from its parent.
#pragma once

#include "engine/action/Action.h"

#include <functional>

namespace engine {

class CallFunc : public Action {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    Micros duration() const override { return 0; }

protected:
    void onStart(Micros t) override;

private:
    std::function<void()> fn_;
};

class Hide : public Action {
public:
    Micros duration() const override { return 0; }

protected:
    void onStart(Micros t) override;
};

class Show : public Action {
public:
    Micros duration() const override { return 0; }

protected:
    void onStart(Micros t) override;
};

class RemoveSelf : public Action {
public:
    Micros duration() const override { return 0; }

protected:
    void onStart(Micros t) override;
};

}  // namespace engine
