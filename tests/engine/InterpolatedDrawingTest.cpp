// Drawing between steps: a node moved by its periodic update is drawn between its positions
// at its last two steps at the drawing instant (one step behind), a jump longer than a step
// is a placement that keeps the motion before it, and a node placed outside the updates is
// drawn where it is. The simulation's own positions never change; without interpolation
// (screenshots, the default) everything is drawn exactly where it is.
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/render/Renderer.h"

#include <vector>

using namespace engine;

namespace {

// Records where colour fills land.
class FillRecorder : public Renderer {
public:
    std::vector<Vec2> corners;  // bottom-left corner of each fill, in order
    void drawQuad(const Image&, const Quad&, Color4B) override {}
    void fillQuad(const Vec2 c[4], Color4B) override { corners.push_back(c[0]); }
    void pushClip(const Rect&) override {}
    void popClip() override {}
};

class InterpolatedDrawingTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    void SetUp() override {
        EngineTest::SetUp();
        scene = Node::create<Scene>();
        Director::get().runWithScene(scene);
        Director::get().advanceTo(0);
    }
    // A 10x10 fill moved by `step` (design px) at every 16 ms update, with a placement of
    // `jump` at the update of `jumpAt` (if positive).
    std::shared_ptr<ColorLayer> mover(Vec2 step, int jumpAt = -1, Vec2 jump = {}) {
        auto n = std::make_shared<ColorLayer>(Color4B{255, 0, 0, 255}, Size{10, 10});
        n->setPosition(100, 100);
        auto count = std::make_shared<int>(0);
        Node* raw = n.get();
        n->schedule(
            [raw, step, jumpAt, jump, count] {
                Vec2 p = raw->getPosition() + step;
                if (++*count == jumpAt) p = p + jump;
                raw->setPosition(p);
            },
            0.016);
        scene->addChild(n);
        return n;
    }
    Vec2 drawnAt(Micros t) {
        Director::get().advanceTo(t);
        FillRecorder r;
        Director::get().draw(r);
        return r.corners.at(0);
    }
};

TEST_F(InterpolatedDrawingTest, AStepMovedNodeIsDrawnBetweenItsLastTwoSteps) {
    auto n = mover({4.8, -2});
    Director::get().setInterpolatedDrawing(true);
    // Steps at 16, 32, 48 ms: x 104.8, 109.6, 114.4. The first has no step before it.
    struct Case {
        Micros t;
        double x, y;
    };
    const Case cases[] = {
        {20000, 104.8, 98},          // after the first step: drawn where it is
        {32000, 104.8, 98},          // at the second step: still the first one's position
        {36000, 104.8 + 1.2, 97.5},  // a quarter of the way to the second
        {40000, 104.8 + 2.4, 97},    // halfway
        {48000, 109.6, 96},          // the third step: the second one's position
        {56000, 112.0, 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        Vec2 p = drawnAt(c.t);
        EXPECT_NEAR(p.x, c.x, 1e-9);
        EXPECT_NEAR(p.y, c.y, 1e-9);
    }
    // The simulation's position is untouched by drawing.
    EXPECT_NEAR(n->getPositionX(), 114.4, 1e-9);
    // Equal frame intervals give equal on-screen steps, whatever their phase to the steps.
    double last = drawnAt(60000).x;
    for (Micros t = 60000 + 8333; t < 200000; t += 8333) {
        double x = drawnAt(t).x;
        EXPECT_NEAR(x - last, 4.8 * 8333 / 16000, 1e-6) << t;
        last = x;
    }
}

TEST_F(InterpolatedDrawingTest, APlacementKeepsTheMotionBeforeItAndPlacedNodesStayPut) {
    // At the third update the node also jumps 500 px back (a tile moved round).
    auto n = mover({4.8, 0}, 3, {-500, 0});
    auto still = std::make_shared<ColorLayer>(Color4B{0, 0, 255, 255}, Size{10, 10});
    still->setPosition(300, 300);
    scene->addChild(still);
    Director::get().setInterpolatedDrawing(true);
    // Halfway after the jump: drawn half a step behind its new place, as its motion was.
    Vec2 p = drawnAt(56000);
    EXPECT_NEAR(p.x, n->getPositionX() - 2.4, 1e-9);
    FillRecorder r;
    Director::get().draw(r);
    EXPECT_EQ(r.corners.at(1), (Vec2{300, 300}));
    // Moved outside any update (a touch, a tween): drawn where it is at once.
    n->setPosition(700, 100);
    EXPECT_EQ(drawnAt(56000), (Vec2{700, 100}));
}

TEST_F(InterpolatedDrawingTest, WithoutInterpolationEverythingIsDrawnWhereItIs) {
    auto n = mover({4.8, -2});
    for (Micros t : {20000, 36000, 40000, 56000}) {
        Vec2 p = drawnAt(t);
        EXPECT_EQ(p, n->getPosition()) << t;
    }
}

}  // namespace
