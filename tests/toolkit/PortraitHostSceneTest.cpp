// The portrait host: a 640 x 1136 screen shown whole in the landscape window, centred and
// scaled to the visible height, following the window's shape, with touches landing where
// the screen's nodes are drawn.
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "orvendel/PortraitHostScene.h"

using orvendel::PortraitHostScene;

namespace {

class PortraitHostSceneTest : public testsupport::EngineTest {};

TEST_F(PortraitHostSceneTest, TheScreenFitsTheVisibleHeightCentredAndFollowsAResize) {
    struct Case {
        engine::Size visible;
        double scale, left;
    };
    const std::vector<Case> cases = {
        {{1136, 640}, 640.0 / 1136, (1136 - 640 * 640.0 / 1136) / 2},
        {{1136, 852}, 852.0 / 1136, (1136 - 640 * 852.0 / 1136) / 2},
        {{1136, 568}, 0.5, 408},
    };
    auto& d = engine::Director::get();
    d.setVisibleSize(cases[0].visible);
    auto host = std::make_shared<PortraitHostScene>();
    d.runWithScene(host);
    advance(0);
    for (const auto& c : cases) {
        d.setVisibleSize(c.visible);
        advance(0.1);  // the host looks at the window's shape every 0.1 s
        EXPECT_DOUBLE_EQ(host->stageScale(), c.scale) << c.visible.height;
        const engine::Vec2 bottomLeft = host->toWindow({0, 0});
        const engine::Vec2 topRight = host->toWindow({640, 1136});
        EXPECT_NEAR(bottomLeft.x, c.left, 1e-9);
        EXPECT_NEAR(bottomLeft.y, 0, 1e-9);
        EXPECT_NEAR(topRight.x, 1136 - c.left, 1e-9);
        EXPECT_NEAR(topRight.y, c.visible.height, 1e-9);
    }
}

TEST_F(PortraitHostSceneTest, ATouchReachesTheNodeDrawnUnderIt) {
    auto host = std::make_shared<PortraitHostScene>();
    auto button = engine::Node::create();
    button->setContentSize({100, 100});
    button->setPosition(500, 1000);  // near the portrait design's top right
    std::vector<engine::Vec2> touched;
    button->setTouchHandler([&](engine::TouchPhase, const engine::Touch& t) {
        touched.push_back(button->convertToNodeSpace(t.location));
        return true;
    });
    auto screen = engine::Node::create();
    screen->addChild(button);
    host->setScreen(screen);
    engine::Director::get().runWithScene(host);
    advance(0);
    const engine::Vec2 centre = host->toWindow({550, 1050});
    tap(centre.x, centre.y);
    ASSERT_EQ(touched.size(), 2u);  // began and ended
    EXPECT_NEAR(touched[0].x, 50, 1e-9);
    EXPECT_NEAR(touched[0].y, 50, 1e-9);
    const engine::Vec2 beside = host->toWindow({450, 1050});
    tap(beside.x, beside.y);
    EXPECT_EQ(touched.size(), 2u);
}

}  // namespace
