/*
 * Plays the result toast through its slide and fade on a clock moved by hand, checking first its
 * properties and then the rendered pixels. SetUp runs a scene and has braskInit put a dialog into
 * it; the tests reach that dialog through resultDialog. show() starts the animation at the current
 * time, and at() moves to the moment to look at. Counted from show(), the panel travels until 0.5
 * s, is still opaque at 0.7 s and is fully transparent at 0.9 s.
 */
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/platform/Screenshot.h"
#include "orvendel/SceneEx.h"
#include "orvendel/init.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace orvendel;

namespace {

class ResultDialogTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Leaving out the second argument keeps the log switched on, which the slide test needs to
        // see "move completed".
        OrvendelInit("tag");
        scene = std::make_shared<engine::Scene>();
        engine::Director::get().runWithScene(scene);
        braskInit(*scene);
        // resultDialog does not own the toast, so it is locked here, right after braskInit has
        // filled it, and the fixture holds its own reference.
        toast = resultDialog.lock();
    }
    // Brings the continuous actions to `t` as a frame would before drawing.
    void at(double t) {
        advanceTo(t);
        engine::Director::get().clock().bringContinuous();
    }
    std::shared_ptr<engine::Scene> scene;
    std::shared_ptr<ResultDialog> toast;
};

TEST_F(ResultDialogTest, BuildsHiddenWithTheTextAtThePanelsCentre) {
    EXPECT_EQ(toast->bg->getPosition(), (engine::Vec2{400, 240}));
    EXPECT_FALSE(toast->bg->isVisible());
    EXPECT_EQ(toast->scores->getParent(), toast->bg.get());
    EXPECT_EQ(toast->scores->getScale(), 0.8);
    EXPECT_EQ(toast->scores->getFontSize(), 24);
    const auto size = toast->bg->getContentSize();
    EXPECT_GT(size.width, 0);
    // The text is a child of the panel, so its position is relative to the panel and half the
    // content size is the middle, whatever the image measures.
    EXPECT_EQ(toast->scores->getPosition(), (engine::Vec2{size.width / 2, size.height / 2}));
}

TEST_F(ResultDialogTest, SlidesUpOvershootsSettlesThenFadesPanelAndTextTogether) {
    testsupport::ConsoleCapture console;
    toast->show("+10");
    EXPECT_TRUE(toast->bg->isVisible());
    EXPECT_EQ(toast->scores->getString(), "+10");
    at(0);
    EXPECT_EQ(toast->bg->getPositionX(), 400);
    EXPECT_NEAR(toast->bg->getPositionY(), -100, 1e-9);
    at(0.25);
    // The published back-out curve at half time is 1.0877: 200 px of travel overshoot to 117.5.
    EXPECT_NEAR(toast->bg->getPositionY(), 117.54, 0.01);
    EXPECT_EQ(toast->bg->getPositionX(), 400);
    // Halfway through the move nothing has been logged; the line is due when the move ends at 0.5
    // s.
    EXPECT_TRUE(console.lines.empty());
    at(0.5);
    EXPECT_EQ(toast->bg->getPosition(), (engine::Vec2{400, 100}));
    EXPECT_EQ(console.lines, std::vector<std::string>{"braskLog   move completed"});
    for (double t : {0.5, 0.6, 0.7}) {
        at(t);
        EXPECT_EQ(toast->bg->getOpacity(), 255) << t;
        EXPECT_EQ(toast->scores->getOpacity(), 255) << t;
    }
    at(0.8);
    EXPECT_LT(toast->bg->getOpacity(), 255);
    EXPECT_GT(toast->bg->getOpacity(), 0);
    // The two opacities are compared with each other, so the text must keep pace with the panel in
    // mid-fade and not just end at the same value.
    EXPECT_EQ(toast->scores->getOpacity(), toast->bg->getOpacity());
    at(0.9);
    EXPECT_EQ(toast->bg->getOpacity(), 0);
    EXPECT_EQ(toast->scores->getOpacity(), 0);
    // Afterwards it stays where it settled, visible but transparent.
    at(2.0);
    EXPECT_EQ(toast->bg->getPosition(), (engine::Vec2{400, 100}));
    EXPECT_TRUE(toast->bg->isVisible());
}

TEST_F(ResultDialogTest, ALaterShowStartsAgainFromBelowAtFullOpacity) {
    toast->show("first");
    at(1.0);
    ASSERT_EQ(toast->bg->getOpacity(), 0);
    toast->show("second");
    // The clock already stands at 1.0, so this shows the second run at its very start. The times
    // below count from there: 1.25 is 0.25 s into the slide and 1.9 is 0.9 s in, where the fade is
    // over.
    at(1.0);
    EXPECT_NEAR(toast->bg->getPositionY(), -100, 1e-9);
    EXPECT_EQ(toast->bg->getOpacity(), 255);
    EXPECT_EQ(toast->scores->getOpacity(), 255);
    EXPECT_EQ(toast->scores->getString(), "second");
    at(1.25);
    EXPECT_NEAR(toast->bg->getPositionY(), 117.54, 0.01);
    at(1.9);
    EXPECT_EQ(toast->bg->getOpacity(), 0);
}

}  // namespace

namespace {

// The colour at design point (x, y) of a 1136x640 rendering (y up, as the design area).
struct Pixel {
    uint8_t r, g, b, a;
};
Pixel pixelAt(SDL_Surface* s, int x, int y) {
    // Surface rows run from the top down while y runs up, so y = 100 in a 640-high surface is row
    // 539. The pitch is used because a row may be padded beyond its pixels; a pixel is taken to be
    // four bytes.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch;
    const uint8_t* p = row + x * 4;
    Uint8 r, g, b, a;
    SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

TEST_F(ResultDialogTest, DrawsThePanelWithWhiteTextWhereItSettlesAndNothingOnceFaded) {
    toast->show("888888");
    // 0.6 s lies between the end of the slide and the start of the fade, so the panel rests at
    // (400, 100), fully opaque.
    at(0.6);
    SDL_Surface* shown = engine::renderToSurface(1136, 640);
    ASSERT_NE(shown, nullptr);
    // The panel's edge, away from the text: the panel's own colour over the black screen.
    Pixel edge = pixelAt(shown, 400 - 180, 100);
    EXPECT_GT(edge.r + edge.g + edge.b, 60);
    int white = 0;
    // The scan covers 60 pixels either side of the text's centre at x = 400, so the test does not
    // depend on where a glyph's strokes fall.
    for (int x = 340; x < 460; ++x) {
        Pixel p = pixelAt(shown, x, 100);
        if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
    }
    EXPECT_GT(white, 0) << "the text is drawn on the panel";
    SDL_FreeSurface(shown);

    at(0.9);
    SDL_Surface* faded = engine::renderToSurface(1136, 640);
    ASSERT_NE(faded, nullptr);
    // The same row is read near the left edge, at the centre and near the right edge (400 - 180
    // and 400 + 180); a sum of 0 means the black screen shows through.
    for (int x : {220, 400, 580}) {
        Pixel p = pixelAt(faded, x, 100);
        EXPECT_EQ(p.r + p.g + p.b, 0) << x;
    }
    SDL_FreeSurface(faded);
}

}  // namespace
