/*
 * Drives the running scene from one clock: frames move the clock on, and posted input waits on it
 * as timers until its instant. Handlers run with callbackDepth_ raised, so a scene change they ask
 * for is only recorded; afterCallback carries it out at depth zero, where no handler's own objects
 * can be destroyed under it, and then frees the nodes and actions held back. A fade lives in
 * fade_, which one reused timer advances, draw turns into a colour overlay and the input timers
 * check before delivering.
 */
#include "engine/core/Director.h"

#include "engine/action/Action.h"
#include "engine/action/ActionRunner.h"
#include "engine/core/Application.h"
#include "engine/core/CallTrace.h"
#include "engine/core/Console.h"
#include "engine/core/GameThread.h"
#include "engine/core/Misuse.h"
#include "engine/input/TextInput.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <exception>

namespace engine {

// Switches scenes at the middle of a fade and ends the fade.
class FadeTimer : public TimerTarget {
public:
    // One timer serves both halves: a fade of 1 s begun at 10 s fires at 10.5 s to switch scenes
    // and reschedules itself for 11 s to finish.
    void fire(Micros t) override {
        Director& d = Director::get();
        // A switch without a fade clears fade_ but leaves this timer scheduled, so it may fire
        // with nothing to do.
        if (!d.fade_) return;
        if (!d.fade_->switched) {
            d.fade_->switched = true;
            d.switchScene(d.fade_->incoming);
            d.fade_->incoming.reset();
            d.clock_.schedule(d.fadeTimer_, d.fade_->start + d.fade_->duration);
        } else {
            d.fade_.reset();
        }
    }
};

Director::Director() : fadeTimer_(std::make_shared<FadeTimer>()) {}

Director& Director::get() {
    static Director director;
    return director;
}

void Director::reset() {
    if (running_) ActionRunner::exitTree(*running_);
    running_.reset();
    pending_.reset();
    pendingFade_.reset();
    fade_.reset();
    graveyard_.clear();
    finishedActions_.clear();
    touches_.reset();
    TextInput::reset();
    clock_.reset();
    sceneListener_ = nullptr;
    errorReport_ = nullptr;
    paused_ = false;
    interpolated_ = false;
    callbackDepth_ = 0;
    visibleSize_.reset();
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    replaceScene(std::move(scene));
}

void Director::replaceScene(std::shared_ptr<Scene> scene, std::optional<SceneFade> fade) {
    if (!scene) {
        reportMisuse("replaceScene: the new scene is null",
                     "create the scene first; to stay on the running scene, do not call it");
        return;
    }
    // The last request in a callback wins, since it overwrites the pending scene and its fade.
    pending_ = std::move(scene);
    pendingFade_ = fade;
    // Outside any callback (start-up) the switch happens at once.
    if (callbackDepth_ == 0) afterCallback();
}

Size Director::getVisibleSize() const {
    return visibleSize_ ? *visibleSize_ : Application::description().designSize;
}

void Director::setVisibleSize(Size size) {
    visibleSize_ = size;
    if (!running_) return;
    fitToVisibleSize(*running_);
    afterCallback();
}

void Director::fitToVisibleSize(Scene& scene) {
    const Size from = scene.getContentSize();
    const Size to = getVisibleSize();
    if (from == to) return;
    guard([&] { scene.onVisibleSizeChanged(from, to); });
}

void Director::switchScene(std::shared_ptr<Scene> scene) {
    if (running_) {
        // The scene may be the one whose code asked for the switch, so a reference is kept until
        // afterCallback. If it was faded out, exitTree has already run on it once, when the fade
        // began.
        auto old = running_;
        ActionRunner::exitTree(*old);
        graveyard_.push_back(old);
    }
    touches_.reset();
    running_ = std::move(scene);
    if (!running_) return;
    if (sceneListener_) sceneListener_(*running_);
    fitToVisibleSize(*running_);
    ActionRunner::enterTree(*running_);
}

void Director::afterCallback() {
    if (callbackDepth_ > 0) return;
    while (pending_) {
        // Both requests move to locals first, because entering a scene may ask for another
        // replacement, which the loop must then find in pending_.
        auto next = std::move(pending_);
        pending_.reset();
        auto fade = pendingFade_;
        pendingFade_.reset();
        if (fade && fade->duration > 0) {
            // The scene left stops at once; it stays on screen under the colour until the
            // middle of the fade, when the new scene starts.
            if (running_) ActionRunner::exitTree(*running_);
            Micros d = toMicros(fade->duration);
            fade_ = Fade{clock_.now(), d, fade->color, next, false};
            clock_.schedule(fadeTimer_, clock_.now() + d / 2);
        } else {
            // An immediate replacement also cancels a fade in progress, together with the incoming
            // scene it holds.
            fade_.reset();
            switchScene(next);
        }
    }
    graveyard_.clear();
    finishedActions_.clear();
}

void Director::retainUntilCallbackEnds(std::shared_ptr<Node> node) {
    graveyard_.push_back(std::move(node));
}

void Director::retainActionUntilCallbackEnds(std::shared_ptr<Action> action) {
    finishedActions_.push_back(std::move(action));
}

void Director::enterBackground() {
    if (!running_) return;
    // The copy keeps the scene alive through its handler, whatever happens to running_ meanwhile.
    auto scene = running_;
    guard([&] { scene->onEnterBackground(); });
    afterCallback();
}

void Director::enterForeground() {
    if (!running_) return;
    auto scene = running_;
    guard([&] { scene->onEnterForeground(); });
    afterCallback();
}

void Director::advanceFrame(Micros realDelta) {
    // Calls from other threads run even while the clock stands (one of them may restart it).
    if (GameThread::runQueued() > 0) afterCallback();
    if (paused_) return;
    // Negative deltas count as zero and a long stall advances at most kMaxFrameGap, so the game
    // loses that time instead of jumping through it.
    advanceTo(clock_.now() + std::clamp<Micros>(realDelta, 0, kMaxFrameGap));
}

// Unlike advanceFrame, this ignores paused_ and takes the target time unclamped.
void Director::advanceTo(Micros t) {
    if (GameThread::runQueued() > 0) afterCallback();
    clock_.advanceTo(t, [this] { afterCallback(); });
    afterCallback();
}

void Director::draw(Renderer& renderer) {
    clock_.bringContinuous();
    Node::drawInterpolated_ = interpolated_;
    Node::drawTime_ = clock_.now();
    if (running_) running_->visit(renderer, AffineTransform{});
    Node::drawInterpolated_ = false;
    if (fade_) {
        double half = static_cast<double>(fade_->duration) / 2;
        // p runs from 0 to 2 over the whole fade. For a fade of 1 s: 0.25 s in, p and alpha are
        // both 0.5; at 0.75 s p is 1.5, and 2 - 1.5 gives alpha 0.5 again.
        double p = static_cast<double>(clock_.now() - fade_->start) / half;
        double alpha = fade_->switched ? 2.0 - p : p;
        alpha = std::clamp(alpha, 0.0, 1.0);
        const Size visible = getVisibleSize();
        Vec2 c[4] = {
            {0, 0}, {visible.width, 0}, {visible.width, visible.height}, {0, visible.height}};
        renderer.fillQuad(c, Color4B{fade_->color.r, fade_->color.g, fade_->color.b,
                                     static_cast<uint8_t>(alpha * 255)});
    }
}

void Director::postTouches(Micros t, TouchPhase phase, std::vector<Touch> touches) {
    // fade_ is tested when the timer fires, not when the touch is posted, so input queued ahead of
    // a fade is dropped if its instant falls inside it.
    auto timer =
        std::make_shared<FunctionTimer>([this, phase, touches = std::move(touches)](Micros) {
            // No touches during a fade: neither scene is there to take them.
            if (fade_) return;
            ++callbackDepth_;
            touches_.dispatch(running_.get(), phase, touches);
            --callbackDepth_;
        });
    clock_.schedule(timer, t);
}

void Director::postKey(Micros t, Key key, KeyPhase phase) {
    auto timer = std::make_shared<FunctionTimer>([this, key, phase](Micros) {
        if (fade_) return;
        ++callbackDepth_;
        touches_.dispatchKey(running_.get(), key, phase);
        --callbackDepth_;
    });
    clock_.schedule(timer, t);
}

void Director::postScroll(Micros t, Vec2 worldPoint, double notches) {
    auto timer = std::make_shared<FunctionTimer>([this, worldPoint, notches](Micros) {
        if (fade_) return;
        ++callbackDepth_;
        touches_.dispatchScroll(running_.get(), worldPoint, notches);
        --callbackDepth_;
    });
    clock_.schedule(timer, t);
}

void Director::postInput(Micros t, std::function<void()> fn) {
    auto timer = std::make_shared<FunctionTimer>([this, fn = std::move(fn)](Micros) {
        if (fade_) return;
        guard(fn);
    });
    clock_.schedule(timer, t);
}

// Runs fn one callback level deeper and returns false if it threw. It does not call afterCallback,
// so at the outermost level the caller must, or a requested switch stays pending.
bool Director::guard(const std::function<void()>& fn) {
    ++callbackDepth_;
    bool ok = true;
    try {
        fn();
    } catch (const std::exception& e) {
        ok = false;
        reportFailure(e.what(), CallTrace::ofCaught(&e));
    } catch (...) {
        ok = false;
        reportFailure("unknown exception", CallTrace::ofCaught(nullptr));
    }
    --callbackDepth_;
    return ok;
}

void Director::reportFailure(const std::string& message, const std::string& trace) {
    if (errorReport_) {
        // A failing report must not take the engine down with it.
        try {
            errorReport_(message, trace);
            // Only a report that returns normally ends here; one that throws falls through to the
            // console.
            return;
        } catch (...) {
        }
    }
    Console::write("----------------------------------------");
    Console::write("engine error: " + message + "\n");
    Console::write(trace);
    Console::write("----------------------------------------");
}

}  // namespace engine
