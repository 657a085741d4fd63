// Touch dispatch: claiming front-most first, the rest of a claimed touch, multi-touch layers.
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"

#include <gmock/gmock.h>

using namespace engine;

namespace {

// Sends touches and keys through the Director and checks which handlers hear of them and in what
// order. Touch handlers append their name, the phase and a number to one shared log, which the
// tests compare as a whole, so an unexpected call fails as surely as a missing one. For a button
// the number is the touch id; for a multi-touch layer it is how many points came in the event. A
// handler's return value says whether it claims the touch.
class TouchDispatchTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    std::vector<std::string> log;
    void SetUp() override {
        EngineTest::SetUp();
        scene = std::make_shared<Scene>();
        Director::get().runWithScene(scene);
    }
    std::shared_ptr<Node> button(const std::string& name, Rect box, bool claims, int z = 0) {
        auto n = Node::create();
        n->setPosition(box.x, box.y);
        n->setContentSize({box.width, box.height});
        n->setTouchHandler([this, name, claims](TouchPhase p, const Touch& t) {
            // Logged before the answer is returned, so a handler that declines is still seen to
            // have been asked.
            log.push_back(name + ":" + toString(p) + ":" + std::to_string(t.id));
            return claims;
        });
        scene->addChild(n, z);
        return n;
    }
    std::shared_ptr<Layer> multiLayer(const std::string& name, std::function<bool()> claims,
                                      int z = 0) {
        auto l = std::make_shared<Layer>();
        l->setMultiTouchHandler([this, name, claims](TouchPhase p, const std::vector<Touch>& ts) {
            log.push_back(name + ":" + toString(p) + ":" + std::to_string(ts.size()));
            // The answer is asked for at each event, so a test can change it between touches.
            return claims();
        });
        scene->addChild(l, z);
        return l;
    }
};

TEST_F(TouchDispatchTest, FrontMostClaimsAndKeepsTheTouchWhereverItGoes) {
    // All three boxes contain (60, 60). The one at z 2 is asked first and declines, z 1 claims,
    // and z 0 is not asked at all; afterwards only the claimer hears the moves and the end.
    button("back", {0, 0, 200, 200}, true, 0);
    button("front", {50, 50, 100, 100}, true, 1);
    button("decline", {0, 0, 300, 300}, false, 2);
    touchDown(1, 60, 60);
    touchMove(1, 500, 500);  // far outside
    touchUp(1, 500, 500);
    EXPECT_THAT(log, ::testing::ElementsAre("decline:began:1", "front:began:1", "front:moved:1",
                                            "front:ended:1"));
}

TEST_F(TouchDispatchTest, HiddenNodesAndPointsOutsideGetNoTouches) {
    // The hidden node lies in front and would claim the touch if visibility were ignored.
    auto hidden = button("hidden", {0, 0, 100, 100}, true, 1);
    hidden->setVisible(false);
    button("visible", {0, 0, 100, 100}, true, 0);
    touchDown(1, 10, 10);
    // Outside both 100 x 100 boxes, so it adds nothing to the log.
    touchDown(2, 150, 150);
    EXPECT_THAT(log, ::testing::ElementsAre("visible:began:1"));
}

TEST_F(TouchDispatchTest, ClaimedTouchIsHiddenFromLayersBehind) {
    multiLayer(
        "layer", [] { return true; }, 0);
    // Covers y 560 to 640, so (40, 600) hits it in front of the layer, which would also have
    // claimed.
    button("pause", {0, 560, 80, 80}, true, 1);
    touchDown(1, 40, 600);
    touchUp(1, 40, 600);
    EXPECT_THAT(log, ::testing::ElementsAre("pause:began:1", "pause:ended:1"));
}

TEST_F(TouchDispatchTest, UnclaimedBeganShutsAMultiTouchLayerOutUntilEveryFingerIsUp) {
    // Captured by reference, so setting it to true later changes the layer's answer.
    bool claim = false;
    multiLayer("layer", [&] { return claim; });
    touchDown(1, 10, 10);  // not claimed: shut out
    claim = true;
    touchDown(2, 20, 20);  // a further finger: still shut out
    touchUp(2, 20, 20);
    touchUp(1, 10, 10);    // every finger up
    touchDown(3, 30, 30);  // a new gesture reaches the layer again
    touchUp(3, 30, 30);
    // The first entry is the declined touch 1, the other two are touch 3. Touch 2 leaves none,
    // although the layer would have claimed by then.
    EXPECT_THAT(log, ::testing::ElementsAre("layer:began:1", "layer:began:1", "layer:ended:1"));
}

TEST_F(TouchDispatchTest, PointsThatChangeTogetherArriveInOneEvent) {
    multiLayer("layer", [] { return true; });
    auto& d = Director::get();
    // Two points in one post make one handler call with a count of 2, not two calls with 1.
    d.postTouches(d.now(), TouchPhase::Began, {{1, {10, 10}}, {2, {20, 20}}});
    d.postTouches(d.now(), TouchPhase::Ended, {{1, {10, 10}}, {2, {20, 20}}});
    // Both posts carry the same time and are still delivered in posting order.
    advance(0);
    EXPECT_THAT(log, ::testing::ElementsAre("layer:began:2", "layer:ended:2"));
}

TEST_F(TouchDispatchTest, BackKeyReachesKeyListeners) {
    // A plain node in the running scene is enough to hear keys; no touch or focus is needed first.
    auto n = Node::create();
    std::vector<KeyPhase> phases;
    n->setKeyHandler([&](Key k, KeyPhase p) {
        if (k == Key::Back) phases.push_back(p);
    });
    scene->addChild(n);
    auto& d = Director::get();
    d.postKey(d.now(), Key::Back, KeyPhase::Pressed);
    d.postKey(d.now(), Key::Back, KeyPhase::Released);
    advance(0);
    EXPECT_THAT(phases, ::testing::ElementsAre(KeyPhase::Pressed, KeyPhase::Released));
}

}  // namespace
