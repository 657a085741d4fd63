// The director owns the running scene, the simulated clock and input dispatch.
//
// Time is an input: the platform reports how much real time passed each frame, and the
// director advances the clock to the new frame time by running every due event in order of
// time (action completions, animation frames, touch and key events at their timestamps).
// A frame gap longer than 0.25 s advances the clock by 0.25 s only.
//
// Every callback runs under a guard: an exception that escapes it goes, with its call
// trace, to the installed error report, and only that callback ends.
#pragma once

#include "engine/action/Clock.h"
#include "engine/core/Layer.h"
#include "engine/input/TouchDispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Renderer;

struct SceneFade {
    double duration = 0;  // seconds, both halves together
    Color3B color;        // the colour faded through
};

class Director {
public:
    using ErrorReport = std::function<void(const std::string& message, const std::string& trace)>;

    static Director& get();
    // Discards every scene, node, action, timer and handler (tests, and a fresh start).
    void reset();

    Clock& clock() { return clock_; }
    Micros now() const { return clock_.now(); }

    // Shows `scene`: at once if nothing runs yet, otherwise after the current callback.
    void runWithScene(std::shared_ptr<Scene> scene);
    // Replaces the running scene after the current callback returns, optionally through a
    // fade via a colour. The scene left is discarded with all its nodes and actions.
    void replaceScene(std::shared_ptr<Scene> scene, std::optional<SceneFade> fade = {});
    Scene* getRunningScene() const { return running_.get(); }
    std::shared_ptr<Scene> runningScene() const { return running_; }
    // Called with the class name of every scene that becomes the running scene.
    void setSceneListener(std::function<void(const Scene&)> listener) {
        sceneListener_ = std::move(listener);
    }

    // The visible design area: the design width, height by the screen's shape; the program's
    // design size until a screen says otherwise. A change re-lays the running scene at once;
    // a scene built for another size is re-laid when it starts.
    void setVisibleSize(Size size);
    Size getVisibleSize() const;

    // A real gap between frames longer than this is the process having been stopped: the
    // clock takes only this much of it.
    static constexpr Micros kMaxFrameGap = 250000;
    // Both advances first run the calls that other threads queued for this frame
    // (GameThread). Advances the clock by one frame of `realDelta` µs (capped at kMaxFrameGap).
    void advanceFrame(Micros realDelta);
    // Advances the clock to exactly `t` (the headless runner and tests).
    void advanceTo(Micros t);
    // Stops and restarts the clock (focus loss).
    void setPaused(bool paused) { paused_ = paused; }
    // Tells the running scene that the app left or came back to the foreground.
    void enterBackground();
    void enterForeground();
    bool isPaused() const { return paused_; }

    // Draws the running scene (and a fade in progress).
    void draw(Renderer& renderer);
    // Whether drawing puts nodes moved by periodic updates between their last two steps
    // (the window, so that motion is even at any refresh rate) or exactly where the
    // simulation has them (the default: screenshots, tests).
    void setInterpolatedDrawing(bool on) { interpolated_ = on; }
    bool interpolatedDrawing() const { return interpolated_; }

    // Input: queued at their timestamp, which must not be before now(), and run in order.
    void postTouches(Micros t, TouchPhase phase, std::vector<Touch> touches);
    void postKey(Micros t, Key key, KeyPhase phase);
    void postScroll(Micros t, Vec2 worldPoint, double notches);
    // Any other platform input (typed text): `fn` runs at `t` under the guard.
    void postInput(Micros t, std::function<void()> fn);
    TouchDispatcher& touchDispatcher() { return touches_; }

    // The error report for failures escaping callbacks.
    void setErrorReport(ErrorReport report) { errorReport_ = std::move(report); }
    // Runs fn under the guard. Returns false when it threw.
    bool guard(const std::function<void()>& fn);
    // Hands a failure to the error report (used by the guard).
    void reportFailure(const std::string& message, const std::string& trace);

    // Keeps a removed node alive until the current callback has returned.
    void retainUntilCallbackEnds(std::shared_ptr<Node> node);
    void retainActionUntilCallbackEnds(std::shared_ptr<class Action> action);
    // Work after each callback: deferred scene replacement, freeing removed nodes.
    void afterCallback();

private:
    Director();
    void switchScene(std::shared_ptr<Scene> scene);
    // Tells `scene` of the visible size, if it was laid out for another one.
    void fitToVisibleSize(Scene& scene);

    Clock clock_;
    TouchDispatcher touches_;
    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> pending_;
    std::optional<SceneFade> pendingFade_;
    struct Fade {
        Micros start = 0;
        Micros duration = 0;
        Color3B color;
        std::shared_ptr<Scene> incoming;
        bool switched = false;
    };
    std::optional<Fade> fade_;
    std::shared_ptr<class FadeTimer> fadeTimer_;
    std::vector<std::shared_ptr<Node>> graveyard_;
    std::vector<std::shared_ptr<class Action>> finishedActions_;
    std::function<void(const Scene&)> sceneListener_;
    ErrorReport errorReport_;
    std::optional<Size> visibleSize_;  // none: the design size
    bool paused_ = false;
    bool interpolated_ = false;
    int callbackDepth_ = 0;
    friend class FadeTimer;
};

}  // namespace engine
