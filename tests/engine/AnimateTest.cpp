// Frame animations on sprites: which frame a sprite shows, and its size, as animations
// switch frames, hand a sprite to one another, or move on to other sprites.
#include "TestSupport.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::actions;

namespace {

std::shared_ptr<SpriteFrame> frameOf(double width, double height) {
    auto frame = SpriteFrame::wholeImage(std::make_shared<Image>("", nullptr));
    frame->sourceSize = {width, height};
    return frame;
}

class AnimateTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    void SetUp() override {
        EngineTest::SetUp();
        scene = std::make_shared<Scene>();
        Director::get().runWithScene(scene);
    }
    std::shared_ptr<Sprite> spriteInScene() {
        auto sprite = std::make_shared<Sprite>();
        scene->addChild(sprite);
        return sprite;
    }
};

// At each instant the frame on show, and the sprite's size with it, for frames of one size
// and of several sizes.
TEST_F(AnimateTest, TheSpriteShowsEachFrameAtItsInstantWithItsSize) {
    struct Case {
        const char* name;
        std::vector<Size> sizes;
    };
    const Case cases[] = {
        {"one size", {{10, 20}, {10, 20}, {10, 20}}},
        {"several sizes", {{10, 20}, {30, 40}, {10, 20}, {50, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<SpriteFrame>> frames;
        for (Size s : c.sizes) frames.push_back(frameOf(s.width, s.height));
        auto sprite = spriteInScene();
        const double start = Director::get().now() / 1e6;
        sprite->runAction(animate(frames, 0.1));
        for (size_t k = 0; k < frames.size(); ++k) {
            advanceTo(start + 0.1 * static_cast<double>(k) + 0.05);
            EXPECT_EQ(sprite->getSpriteFrame(), frames[k]) << "frame " << k;
            EXPECT_EQ(sprite->getContentSize().width, c.sizes[k].width) << "frame " << k;
            EXPECT_EQ(sprite->getContentSize().height, c.sizes[k].height) << "frame " << k;
        }
        advance(1.0);
        EXPECT_EQ(sprite->getSpriteFrame(), frames.back()) << "the last frame stays";
    }
}

// An animation run again on another sprite moves on with that one; the first keeps the frame
// it showed last.
TEST_F(AnimateTest, ASpriteLeftByItsAnimationKeepsItsLastFrame) {
    std::vector<std::shared_ptr<SpriteFrame>> frames{frameOf(1, 1), frameOf(1, 1), frameOf(1, 1)};
    auto anim = animate(frames, 0.1);
    auto first = spriteInScene();
    auto second = spriteInScene();
    first->runAction(anim);
    advanceTo(0.15);
    ASSERT_EQ(first->getSpriteFrame(), frames[1]);
    first->stopAllActions();
    second->runAction(anim);
    advanceTo(0.45);
    EXPECT_EQ(second->getSpriteFrame(), frames[2]);
    EXPECT_EQ(first->getSpriteFrame(), frames[1]);
}

// Whatever switched last is on show: two animations in turn on one sprite, a frame set by
// hand in between, and the sprite's size following each.
TEST_F(AnimateTest, TheLastSwitchOnASpriteWinsWhoeverMadeIt) {
    auto a0 = frameOf(1, 1), a1 = frameOf(1, 1), b0 = frameOf(2, 2), b1 = frameOf(2, 2);
    auto byHand = frameOf(3, 3);
    auto sprite = spriteInScene();
    sprite->runAction(
        sequence({animate({a0, a1}, 0.1), animate({b0, b1}, 0.1),
                  callFunc([&] { sprite->setSpriteFrame(byHand); }), animate({a0, a1}, 0.1)}));
    struct Step {
        double at;
        std::shared_ptr<SpriteFrame> shown;
        double width;
    };
    const Step steps[] = {{0.05, a0, 1}, {0.15, a1, 1}, {0.25, b0, 2}, {0.35, b1, 2},
                          {0.45, a0, 1}, {0.55, a1, 1}, {0.75, a1, 1}};
    for (const Step& s : steps) {
        advanceTo(s.at);
        EXPECT_EQ(sprite->getSpriteFrame(), s.shown) << "at " << s.at;
        EXPECT_EQ(sprite->getContentSize().width, s.width) << "at " << s.at;
    }
    sprite->setSpriteFrame(byHand);
    EXPECT_EQ(sprite->getSpriteFrame(), byHand);
    EXPECT_EQ(sprite->getContentSize().width, 3);
}

// An animation outlives a sprite it was shown on, and goes on with another.
TEST_F(AnimateTest, AnAnimationOutlivesASpriteItShowedOn) {
    std::vector<std::shared_ptr<SpriteFrame>> frames{frameOf(1, 1), frameOf(1, 1)};
    auto anim = animate(frames, 0.1);
    {
        auto gone = spriteInScene();
        gone->runAction(anim);
        advanceTo(0.15);
        gone->removeFromParent();
    }
    advance(0.1);  // the removed sprite is freed after the callback
    auto next = spriteInScene();
    next->runAction(anim);
    EXPECT_EQ(next->getSpriteFrame(), frames[0]);
    advance(0.1);
    EXPECT_EQ(next->getSpriteFrame(), frames[1]);
}

// A missing frame in the list leaves the frame before it on show.
TEST_F(AnimateTest, AMissingFrameLeavesTheOneBefore) {
    auto f0 = frameOf(1, 1), f2 = frameOf(2, 2);
    auto sprite = spriteInScene();
    sprite->runAction(animate({f0, nullptr, f2}, 0.1));
    advanceTo(0.15);
    EXPECT_EQ(sprite->getSpriteFrame(), f0);
    advanceTo(0.25);
    EXPECT_EQ(sprite->getSpriteFrame(), f2);
    EXPECT_EQ(sprite->getContentSize().width, 2);
}

}  // namespace
