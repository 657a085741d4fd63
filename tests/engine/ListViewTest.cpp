// The vertical list view: rows from the top, dragging and the wheel within the ends, taps
// that name their row, clipping, and a list inside a scaled parent.
#include "PixelCanvas.h"
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/ui/ListView.h"

#include <gmock/gmock.h>

using namespace engine;

namespace {

std::string kindName(ListView::Event::Kind k) {
    switch (k) {
        case ListView::Event::Kind::Pressed:
            return "pressed";
        case ListView::Event::Kind::Tapped:
            return "tapped";
        case ListView::Event::Kind::Released:
            return "released";
        case ListView::Event::Kind::Scrolled:
            return "scrolled";
    }
    return "?";
}

class ListViewTest : public pixeltest::SceneTest {
protected:
    std::shared_ptr<ListView> list;
    std::vector<std::string> events;

    // A 200 x 300 list at (100, 100) with `n` rows of 50 px, of colours that tell them apart.
    void makeList(int n, Node* parent = nullptr) {
        list = std::make_shared<ListView>(Size{200, 300});
        list->setPosition(100, 100);
        for (int i = 0; i < n; ++i) {
            auto row = std::make_shared<ColorLayer>(rowColour(i), Size{200, 50});
            list->pushBackItem(row);
        }
        list->setEventListener([this](const ListView::Event& e) {
            events.push_back(kindName(e.kind) + ":" + std::to_string(e.row));
        });
        (parent ? parent : scene.get())->addChild(list);
    }
    static Color4B rowColour(int i) {
        return {static_cast<uint8_t>(i % 2 ? 250 : 20), static_cast<uint8_t>(10 * i), 90, 255};
    }
    void wheel(double x, double y, double notches) {
        Director::get().postScroll(Director::get().now(), {x, y}, notches);
        advance(0);
    }
};

TEST_F(ListViewTest, RowsStartAtTheTopInOrderAndShortListsDoNotScroll) {
    makeList(3);
    // The first row's top edge is the list's top edge (y 400).
    EXPECT_EQ(list->item(0)->getWorldBox(), (Rect{100, 350, 200, 50}));
    EXPECT_EQ(list->item(2)->getWorldBox(), (Rect{100, 250, 200, 50}));
    EXPECT_EQ(list->maxScroll(), 0);
    touchDown(1, 150, 390);
    touchMove(1, 150, 200);
    touchUp(1, 150, 200);
    EXPECT_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(list->item(0)->getWorldBox().y, 350);
}

TEST_F(ListViewTest, NarrowRowsFollowTheGravity) {
    makeList(0);
    auto narrow = Node::create();
    narrow->setContentSize({120, 40});
    list->pushBackItem(narrow);
    EXPECT_EQ(narrow->getWorldBox(), (Rect{140, 360, 120, 40}));
    list->setGravity(ListView::Gravity::Left);
    EXPECT_EQ(narrow->getWorldBox().x, 100);
    list->setGravity(ListView::Gravity::Right);
    EXPECT_EQ(narrow->getWorldBox().x, 180);
}

TEST_F(ListViewTest, DragFollowsTheFingerAndStopsAtBothEnds) {
    makeList(10);  // 500 px of rows in 300: 200 px to scroll
    ASSERT_EQ(list->maxScroll(), 200);
    touchDown(1, 150, 200);
    touchMove(1, 150, 260);  // finger up by 60: the rows follow it
    EXPECT_EQ(list->scrollOffset(), 60);
    EXPECT_EQ(list->item(0)->getWorldBox().y, 410);
    touchMove(1, 150, 900);  // far beyond the end
    EXPECT_EQ(list->scrollOffset(), 200);
    EXPECT_EQ(list->item(9)->getWorldBox().y, 100);  // the last row rests at the bottom
    touchMove(1, 150, -900);
    EXPECT_EQ(list->scrollOffset(), 0);
    touchUp(1, 150, -900);
    EXPECT_THAT(events, ::testing::ElementsAre("pressed:3", "scrolled:-1", "scrolled:-1",
                                               "scrolled:-1", "released:-1"));
}

TEST_F(ListViewTest, TapsNameTheRowUnderTheFingerAndDragsAreNoTaps) {
    makeList(10);
    struct Case {
        const char* what;
        double downY, upY;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"tap on the first row", 390, 390, {"pressed:0", "tapped:0"}},
        {"tap on the sixth row", 130, 133, {"pressed:5", "tapped:5"}},
        {"a small wobble is still a tap", 240, 245, {"pressed:3", "tapped:3"}},
        {"a drag is no tap", 240, 290, {"pressed:3", "scrolled:-1", "released:-1"}},
    };
    for (const auto& c : cases) {
        events.clear();
        list->scrollTo(0);
        touchDown(1, 150, c.downY);
        touchMove(1, 150, c.upY);
        touchUp(1, 150, c.upY);
        EXPECT_EQ(events, c.want) << c.what;
    }
    // Outside the rectangle the list takes nothing; a row scrolled out of it is not hit.
    events.clear();
    tap(150, 450);
    EXPECT_TRUE(events.empty());
    list->scrollTo(100);
    EXPECT_EQ(list->itemAt({150, 395}), 2);
    EXPECT_EQ(list->itemAt({150, 420}), -1);
    EXPECT_FALSE(list->isItemVisible(1));  // its bottom edge is on the list's top edge
    EXPECT_TRUE(list->isItemVisible(2));
    EXPECT_TRUE(list->isItemVisible(7));
    EXPECT_FALSE(list->isItemVisible(8));
}

TEST_F(ListViewTest, TheWheelScrollsOnlyOverTheList) {
    makeList(10);
    wheel(150, 200, -2);  // towards the user: later rows come up
    EXPECT_EQ(list->scrollOffset(), 2 * ListView::kWheelStep);
    wheel(150, 200, 0.5);
    EXPECT_EQ(list->scrollOffset(), 1.5 * ListView::kWheelStep);
    wheel(600, 200, -2);  // beside the list
    EXPECT_EQ(list->scrollOffset(), 1.5 * ListView::kWheelStep);
    wheel(150, 200, -100);
    EXPECT_EQ(list->scrollOffset(), 200);
    EXPECT_EQ(std::count(events.begin(), events.end(), "scrolled:-1"), 3);
}

TEST_F(ListViewTest, RowsAreDrawnOnlyInsideTheRectangle) {
    makeList(10);
    list->scrollTo(25);
    pixeltest::Canvas canvas("listview-clipped");
    // The row half scrolled out at the top is cut at the list's edge.
    EXPECT_TRUE(pixeltest::near(canvas.at(150, 398), rowColour(0)));
    EXPECT_FALSE(canvas.lit(150, 402));
    EXPECT_TRUE(pixeltest::near(canvas.at(150, 102), rowColour(6)));
    EXPECT_FALSE(canvas.lit(150, 98));  // row 6 goes on below the list, unseen
    EXPECT_FALSE(canvas.lit(150, 80));
}

TEST_F(ListViewTest, InAScaledParentTouchesAndClippingFollowTheScale) {
    auto host = Node::create();
    host->setScale(0.5);
    host->setPosition(300, 0);
    scene->addChild(host);
    makeList(10, host.get());  // on screen: (350, 50) to (450, 200)
    touchDown(1, 400, 190);
    touchMove(1, 400, 220);  // 30 screen px are 60 of the list's own
    touchUp(1, 400, 220);
    EXPECT_EQ(list->scrollOffset(), 60);
    EXPECT_EQ(list->itemAt({400, 199}), 1);
    pixeltest::Canvas canvas("listview-scaled");
    EXPECT_TRUE(canvas.lit(400, 195));
    EXPECT_FALSE(canvas.lit(400, 205));
}

}  // namespace
