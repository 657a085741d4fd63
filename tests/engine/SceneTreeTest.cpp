// The scene tree: drawing order, transforms, and what callbacks may do to the tree.
#include "TestSupport.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/render/Renderer.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace engine::actions;

// Outside the anonymous namespace so that its name shows in call traces.
[[gnu::noinline]] void failingStepOfSceneTreeTest() {
    throw std::runtime_error("bad step");
}

namespace {

class SceneTreeTest : public testsupport::EngineTest {};

// Records the colour of every fill, in drawing order.
class RecordingRenderer : public Renderer {
public:
    std::vector<int> fills;
    void drawQuad(const Image&, const Quad&, Color4B) override {}
    void fillQuad(const Vec2*, Color4B c) override { fills.push_back(c.r); }
    void pushClip(const Rect&) override {}
    void popClip() override {}
};

std::shared_ptr<ColorLayer> marker(int id) {
    return std::make_shared<ColorLayer>(Color4B{static_cast<uint8_t>(id), 0, 0, 255}, Size{1, 1});
}

TEST_F(SceneTreeTest, ChildrenDrawByLevelThenOrderOfAdding) {
    auto scene = std::make_shared<Scene>();
    scene->addChild(marker(1), 2);
    scene->addChild(marker(2), 0);
    scene->addChild(marker(3), 2);
    scene->addChild(marker(4), 10);
    scene->addChild(marker(5), 0);
    auto hidden = marker(6);
    hidden->setVisible(false);
    scene->addChild(hidden, 1);
    Director::get().runWithScene(scene);
    RecordingRenderer r;
    Director::get().draw(r);
    EXPECT_THAT(r.fills, ::testing::ElementsAre(2, 5, 1, 3, 4));
}

TEST_F(SceneTreeTest, TransformsFollowAnchorScaleAndClockwiseRotation) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    auto child = Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5, 0});
    child->setPosition(10, 10);
    parent->addChild(child);
    // Anchor (0.5, 0): the bottom edge's middle sits at the position.
    EXPECT_EQ(child->convertToWorldSpace({20, 0}), (Vec2{110, 60}));
    Rect box = child->getWorldBox();
    EXPECT_DOUBLE_EQ(box.x, 90);
    EXPECT_DOUBLE_EQ(box.y, 60);
    // 90° clockwise: the node's +x axis points down the screen.
    child->setRotation(90);
    child->setAnchorPoint({0, 0});
    Vec2 p = child->convertToWorldSpace({10, 0});
    EXPECT_NEAR(p.x, 110, 1e-9);
    EXPECT_NEAR(p.y, 50, 1e-9);
    Vec2 back = child->convertToNodeSpace(p);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    child->setRotation(0);
    child->setScaleX(-1);  // mirrored
    EXPECT_NEAR(child->convertToWorldSpace({10, 0}).x, 100, 1e-9);
}

TEST_F(SceneTreeTest, ACallbackMayRemoveItsOwnNodeAndOthers) {
    auto scene = std::make_shared<Scene>();
    Director::get().runWithScene(scene);
    auto self = Node::create();
    auto other = Node::create();
    int otherCalls = 0, selfCalls = 0;
    other->schedule([&] { ++otherCalls; }, 0.016);
    std::weak_ptr<Node> weakSelf = self;
    self->schedule(
        [&, raw = self.get()] {
            ++selfCalls;
            raw->removeFromParent();
            other->removeFromParent();
            // Still valid until the callback returns.
            raw->setPosition(1, 1);
        },
        0.016);
    scene->addChild(self);
    scene->addChild(other);
    self.reset();
    advanceTo(0.1);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 0);  // removed in the same instant, before its own update ran
    EXPECT_TRUE(weakSelf.expired());
}

TEST_F(SceneTreeTest, ReplacedSceneIsDiscardedAndNoneOfItsCallbacksRunsAgain) {
    std::vector<std::string> scenes;
    Director::get().setSceneListener([&](const Scene& s) { scenes.push_back(s.getTag()); });
    auto first = std::make_shared<Scene>();
    first->setTag("first");
    Director::get().runWithScene(first);
    int after = 0, laterCalls = 0;
    auto node = Node::create();
    node->schedule([&] { ++laterCalls; }, 0.016);
    first->addChild(node);
    auto second = std::make_shared<Scene>();
    second->setTag("second");
    first->runAction(sequence({delay(0.1), callFunc([&, raw = first.get()] {
                                   Director::get().replaceScene(second);
                                   // The switch waits for this callback to return.
                                   after = Director::get().getRunningScene() == raw ? 1 : 2;
                               })}));
    std::weak_ptr<Scene> weakFirst = first;
    first.reset();
    node.reset();
    advanceTo(0.1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Director::get().getRunningScene(), second.get());
    int calls = laterCalls;
    advanceTo(1.0);
    EXPECT_EQ(laterCalls, calls);
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_THAT(scenes, ::testing::ElementsAre("first", "second"));
}

TEST_F(SceneTreeTest, FadeSwitchesAtItsMiddle) {
    Director::get().runWithScene(std::make_shared<Scene>());
    auto next = std::make_shared<Scene>();
    Director::get().replaceScene(next, SceneFade{0.6, {255, 255, 255}});
    advanceTo(0.29);
    EXPECT_NE(Director::get().getRunningScene(), next.get());
    advanceTo(0.3);
    EXPECT_EQ(Director::get().getRunningScene(), next.get());
}

TEST_F(SceneTreeTest, AnExceptionIsReportedWithItsTraceAndOnlyThatCallbackEnds) {
    auto scene = std::make_shared<Scene>();
    Director::get().runWithScene(scene);
    std::vector<std::pair<std::string, std::string>> reports;
    Director::get().setErrorReport(
        [&](const std::string& m, const std::string& t) { reports.emplace_back(m, t); });
    auto node = Node::create();
    int before = 0, after = 0, next = 0;
    node->schedule(
        [&] {
            ++before;
            failingStepOfSceneTreeTest();
            ++after;
        },
        0.016);
    node->schedule([&] { ++next; }, 0.016);
    scene->addChild(node);
    advanceTo(0.048);
    // Reported on every tick it recurs; the update itself keeps firing, and so does the next one.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].first, "bad step");
    EXPECT_THAT(reports[0].second, ::testing::HasSubstr("failingStepOfSceneTreeTest"));
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(next, 3);
}

}  // namespace

namespace {
// A node that notes every change of the visible area it is told of.
class SizeWatcher : public Node {
public:
    std::vector<std::pair<Size, Size>> changes;
    void onVisibleSizeChanged(Size from, Size to) override {
        changes.emplace_back(from, to);
        Node::onVisibleSizeChanged(from, to);
    }
};
}  // namespace

// A new visible size reaches every node of the running scene at once, deep in the tree too;
// screen-sized layers take it, layers of their own size keep theirs; the same size again is
// no change. A scene built for one size and started after another re-lays itself as it starts.
TEST_F(SceneTreeTest, AChangedVisibleAreaReLaysTheRunningSceneAtOnce) {
    Director& d = Director::get();
    auto scene = Node::create<Scene>();
    auto screenLayer = Node::create<Layer>();
    auto strip = Node::create<ColorLayer>(Color4B{1, 2, 3, 255}, Size{1136, 40});
    auto watcher = Node::create<SizeWatcher>();
    scene->addChild(screenLayer);
    scene->addChild(strip);
    screenLayer->addChild(watcher);
    d.runWithScene(scene);

    d.setVisibleSize({1136, 852});
    EXPECT_EQ(scene->getContentSize(), (Size{1136, 852}));
    EXPECT_EQ(screenLayer->getContentSize(), (Size{1136, 852}));
    EXPECT_EQ(strip->getContentSize(), (Size{1136, 40}));
    d.setVisibleSize({1136, 852});
    d.setVisibleSize({1136, 568});
    using Change = std::pair<Size, Size>;
    EXPECT_EQ(watcher->changes,
              (std::vector<Change>{{{1136, 640}, {1136, 852}}, {{1136, 852}, {1136, 568}}}));

    auto next = Node::create<Scene>();  // built for 568
    auto nextWatcher = Node::create<SizeWatcher>();
    next->addChild(nextWatcher);
    d.setVisibleSize({1136, 640});
    d.replaceScene(next);
    EXPECT_EQ(d.getRunningScene(), next.get());
    EXPECT_EQ(next->getContentSize(), (Size{1136, 640}));
    EXPECT_EQ(nextWatcher->changes, (std::vector<Change>{{{1136, 568}, {1136, 640}}}));
}
