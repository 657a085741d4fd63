// The push button and the image menu: what a touch does on them, by where it ends.
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/ui/ImageMenu.h"
#include "engine/ui/PushButton.h"

#include <gmock/gmock.h>

using namespace engine;

namespace {

// Puts an empty scene on the Director before each test, so that the nodes a test adds belong to
// the running scene.
class ButtonTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    void SetUp() override {
        EngineTest::SetUp();
        scene = std::make_shared<Scene>();
        Director::get().runWithScene(scene);
    }
};

// The two images are 60 x 60; the button is centred at (200, 200).
constexpr const char* kNormal = "gameui/topx_0.png";
// The name differs from the normal image's, so a test can tell from the sprite's frame which of
// the two is showing.
constexpr const char* kPressed = "gameui/topx_1.png";

TEST_F(ButtonTest, APushButtonClicksOnlyWhenTheFingerIsLiftedOnIt) {
    struct Case {
        const char* what;
        Vec2 moveTo;
        bool cancel;
        bool wantClick;
    };
    // The button covers 170 to 230 both ways, so (225, 180) is still on it and (400, 200) is not.
    // The cancelled touch stays at the button's centre, so the way it ends is what prevents the
    // click.
    const std::vector<Case> cases = {
        {"lifted where it went down", {200, 200}, false, true},
        {"lifted elsewhere on the button", {225, 180}, false, true},
        {"dragged off and lifted", {400, 200}, false, false},
        {"cancelled by the platform", {200, 200}, true, false},
    };
    for (const auto& c : cases) {
        auto button = std::make_shared<PushButton>(kNormal, kPressed);
        button->setPosition(200, 200);
        int clicks = 0;
        button->setClickHandler([&] { ++clicks; });
        scene->addChild(button);
        touchDown(1, 200, 200);
        EXPECT_TRUE(button->isHighlighted()) << c.what;
        EXPECT_EQ(button->getSpriteFrame()->image->name(), kPressed) << c.what;
        touchMove(1, c.moveTo.x, c.moveTo.y);
        auto& d = Director::get();
        // The last touch is posted directly because the case chooses how it ends. The advance(0)
        // after it lets the Director handle the touch before the checks.
        d.postTouches(d.now(), c.cancel ? TouchPhase::Cancelled : TouchPhase::Ended,
                      {{1, c.moveTo}});
        advance(0);
        EXPECT_EQ(clicks, c.wantClick ? 1 : 0) << c.what;
        EXPECT_FALSE(button->isHighlighted()) << c.what;
        EXPECT_EQ(button->getSpriteFrame()->image->name(), kNormal) << c.what;
        // Taken away so that the next case's touch, at the same place, meets only that case's
        // button.
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, ADisabledPushButtonTakesNoTouch) {
    auto button = std::make_shared<PushButton>(kNormal, "");
    button->setPosition(200, 200);
    int clicks = 0;
    button->setClickHandler([&] { ++clicks; });
    button->setEnabled(false);
    scene->addChild(button);
    bool behind = false;
    auto under = Node::create();
    under->setContentSize({400, 400});
    // The assignment's value is also the handler's answer: it notes the touch and returns true to
    // take it.
    under->setTouchHandler([&](TouchPhase p, const Touch&) { return behind = true; });
    // Order -1 puts this node behind the button although it is added later, so it gets the touch
    // only if the button lets it pass.
    scene->addChild(under, -1);
    tap(200, 200);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(behind);
}

TEST_F(ButtonTest, TheMenuFollowsTheFingerAcrossItsItems) {
    std::vector<std::string> activated;
    auto a =
        std::make_shared<ImageMenuItem>(kNormal, kPressed, "", [&] { activated.push_back("a"); });
    auto b =
        std::make_shared<ImageMenuItem>(kNormal, kPressed, "", [&] { activated.push_back("b"); });
    auto menu = std::make_shared<ImageMenu>();
    menu->addItem(a);
    menu->addItem(b);
    // The centres lie one width plus the gap apart, 60 + 40 = 100, and the row is centred on the
    // menu, hence 50 to either side.
    menu->alignItemsHorizontally(40);  // a at x -50, b at +50
    menu->setPosition(500, 100);
    scene->addChild(menu);
    // The item's centre is at 500 - 50 = 450, and half its width of 60 less gives a left edge of
    // 420. The bottom is 100 - 30 = 70.
    EXPECT_EQ(a->getWorldBox(), (Rect{420, 70, 60, 60}));
    EXPECT_EQ(b->getWorldBox(), (Rect{520, 70, 60, 60}));

    touchDown(1, 450, 100);
    EXPECT_TRUE(a->isSelected());
    touchMove(1, 550, 100);  // onto b
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    // The item under the finger when it is lifted is the one activated, so this counts for b
    // although the touch began on a.
    touchUp(1, 550, 100);
    EXPECT_FALSE(b->isSelected());

    touchDown(2, 450, 100);
    // The gap runs from 480 to 520, so lifting at 500 activates nothing, not even the item where
    // the touch began.
    touchMove(2, 500, 100);  // between the two: nothing selected
    touchUp(2, 500, 100);

    b->setEnabled(false);
    tap(550, 100);
    tap(450, 100);
    // The "b" comes from the first drag and the "a" from the last tap. The lift in the gap and the
    // tap on the disabled b add nothing.
    EXPECT_THAT(activated, ::testing::ElementsAre("b", "a"));
    // Beside the items the menu takes no touch.
    bool behind = false;
    auto under = Node::create();
    under->setContentSize({1136, 640});
    under->setTouchHandler([&](TouchPhase, const Touch&) { return behind = true; });
    // The node behind covers the whole 1136 x 640 area, so a touch that the menu lets pass reaches
    // it at (800, 400).
    scene->addChild(under, -1);
    tap(800, 400);
    EXPECT_TRUE(behind);
}

}  // namespace
