// Moves, scales and fades: each is at the same value at the same instant at any frame rate,
// lands exactly on its target, and relative moves of one node add up.
#include "TestSupport.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::actions;

namespace {

struct Seen {
    Vec2 position;
    double scaleX = 0, scaleY = 0;
    int opacity = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
        return out << std::setprecision(17) << "(" << s.position.x << ", " << s.position.y
                   << ") scale " << s.scaleX << " x " << s.scaleY << " opacity " << s.opacity;
    }
};

Seen seen(const Node& n) {
    return {n.getPosition(), n.getScaleX(), n.getScaleY(), n.getOpacity()};
}

class TweenTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    void SetUp() override {
        EngineTest::SetUp();
        scene = std::make_shared<Scene>();
        Director::get().runWithScene(scene);
    }

    // Runs `start` on a fresh node at 0, steps frames of 1/fps s up to `until`, and gives the
    // node as it was at the instants in `probes` (clock events) and at the end.
    std::vector<Seen> run(const std::function<void(Node&)>& start, int fps, double until,
                          const std::vector<double>& probes) {
        auto node = Node::create();
        scene->addChild(node);
        std::vector<Seen> out;
        Director& d = Director::get();
        const Micros t0 = d.now();
        for (double p : probes) {
            node->runAction(sequence(
                {delay(p), callFunc([&out, raw = node.get()] { out.push_back(seen(*raw)); })}));
        }
        start(*node);
        const Micros end = t0 + toMicros(until);
        for (long k = 1;; ++k) {
            const Micros t = t0 + static_cast<Micros>(k * 1'000'000 / fps);
            d.advanceTo(std::min(t, end));
            if (t >= end) break;
        }
        out.push_back(seen(*node));
        node->removeFromParent();
        return out;
    }
};

const int kFrameRates[] = {30, 37, 60, 90, 144, 240};

TEST_F(TweenTest, EveryTweenIsTheSameAtAnyFrameRateAndEndsExactlyOnItsTarget) {
    struct Case {
        std::string name;
        std::function<void(Node&)> start;
        Seen end;  // scale and opacity of a node nothing else touches: 1, 1, 255
    } cases[] = {
        // A carousel's snap: 0.016 s steps of -660 / 0.5 s used to rest off -660.
        {"move by",
         [](Node& n) {
             n.runAction(moveBy(0.5, {-660, 0}));
         },
         {{-660, 0}, 1, 1, 255}},
        {"move by from a start",
         [](Node& n) {
             n.setPosition(-300, 0.1);
             n.runAction(moveBy(0.5, {-140, 0.2}));
         },
         {{-440, 0.1 + 0.2}, 1, 1, 255}},
        {"move to",
         [](Node& n) {
             n.setPosition(0.1, 7);
             n.runAction(moveTo(0.3, {0.3, -1136}));
         },
         {{0.3, -1136}, 1, 1, 255}},
        {"back-out move",
         [](Node& n) {
             n.setPosition(-580, 320);
             n.runAction(moveToBackOut(0.3, {0.7, 320}));
         },
         {{0.7, 320}, 1, 1, 255}},
        {"scale",
         [](Node& n) {
             n.setScale(1.1);
             n.runAction(scaleTo(0.15, 0.01));
         },
         {{0, 0}, 0.01, 0.01, 255}},
        {"scale back",
         [](Node& n) {
             n.setScale(0.01);
             n.runAction(scaleTo(0.3, 1.1));
         },
         {{0, 0}, 1.1, 1.1, 255}},
        {"fade", [](Node& n) { n.runAction(fadeTo(0.7, 3)); }, {{0, 0}, 1, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> probes = {0.0137, 0.1, 0.2551};
        const auto reference = run(c.start, 60, 1.0, probes);
        ASSERT_EQ(reference.size(), probes.size() + 1);
        EXPECT_EQ(reference.back(), c.end);
        // Halfway through, it is on its way: the probes see it move.
        EXPECT_NE(reference[0], reference.back());
        for (int fps : kFrameRates) EXPECT_EQ(run(c.start, fps, 1.0, probes), reference) << fps;
    }
}

TEST_F(TweenTest, TwoRelativeMovesOfOneNodeAddUp) {
    for (int fps : kFrameRates) {
        SCOPED_TRACE(fps);
        const auto out = run(
            [](Node& n) {
                n.runAction(moveBy(0.5, {-660, 10}));
                n.runAction(sequence({delay(0.2), moveBy(0.5, {100, -10})}));
            },
            fps, 1.0, {0.5});
        // At 0.5 s the first has arrived and the second is 3/5 along.
        EXPECT_NEAR(out[0].position.x, -660 + 60, 1e-9);
        EXPECT_NEAR(out[0].position.y, 10 - 6, 1e-9);
        EXPECT_NEAR(out.back().position.x, -560, 1e-9);
        EXPECT_NEAR(out.back().position.y, 0, 1e-9);
    }
}

TEST_F(TweenTest, AMoveCarriesAlongWhatTheNodeWasMovedByMeanwhile) {
    for (int fps : kFrameRates) {
        SCOPED_TRACE(fps);
        const auto out = run(
            [](Node& n) {
                n.runAction(moveBy(0.5, {-660, 0}));
                Node* raw = &n;
                n.runAction(sequence({delay(0.25), callFunc([raw] {
                                          raw->setPosition(raw->getPosition() + Vec2{40, 5});
                                      })}));
            },
            fps, 1.0, {});
        EXPECT_EQ(out.back().position, (Vec2{-620, 5}));
    }
}

}  // namespace
