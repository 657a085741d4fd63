// The text input box: the focus by tapping, typed and composed UTF-8 text, Backspace by
// character, the ways editing ends, the script's `text` verb, and a box that leaves the scene.
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/input/TextInput.h"
#include "engine/platform/Script.h"
#include "engine/ui/TextInputBox.h"

#include <gmock/gmock.h>

using namespace engine;

namespace {

// Drives text boxes with taps, direct calls and the text events a platform would send, and records
// the outcome in two logs. One log takes the began, changed and ended events of every box made
// here, the other the start and stop calls to the platform's text input. Typed text passes through
// the Director's queue and reaches whichever box has the focus, so a box must be focused first.
// Tests that care only about later events clear the log after focusing.
class TextInputBoxTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<Scene> scene;
    std::shared_ptr<TextInputBox> box;
    std::vector<std::string> events;  // "began", "changed:TEXT", "ended:TEXT"
    std::vector<std::string> platform;

    void SetUp() override {
        EngineTest::SetUp();
        TextInput::setPlatform({[this](const Rect& r) {
                                    platform.push_back("start " + std::to_string(int(r.x)) + "," +
                                                       std::to_string(int(r.y)));
                                },
                                [this] { platform.push_back("stop"); }});
        scene = std::make_shared<Scene>();
        Director::get().runWithScene(scene);
        // This box covers x 300 to 500 and y 270 to 330; the taps in the tests rely on that.
        box = makeBox(400, 300);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The callbacks hold a pointer to this fixture, so they are replaced before it is
        // destroyed.
        TextInput::setPlatform({});
    }
    // A 200 x 60 box centred at (x, y).
    std::shared_ptr<TextInputBox> makeBox(double x, double y) {
        auto b = std::make_shared<TextInputBox>(Size{200, 60}, "mainui/labelback.png");
        b->setPosition(x, y);
        // The handler reads the text through self. Capturing b instead would make the box own
        // itself and never be freed.
        b->setEditHandler([this](TextInputBox::EditEvent e, TextInputBox& self) {
            switch (e) {
                case TextInputBox::EditEvent::Began:
                    events.push_back("began");
                    break;
                case TextInputBox::EditEvent::Changed:
                    events.push_back("changed:" + self.getText());
                    break;
                case TextInputBox::EditEvent::Ended:
                    events.push_back("ended:" + self.getText());
                    break;
            }
        });
        scene->addChild(b);
        return b;
    }
    void input(std::function<void()> fn) {
        // Posted for the current time and run by advance(0), so the input is handled before this
        // returns and the clock stays put.
        Director::get().postInput(Director::get().now(), std::move(fn));
        advance(0);
    }
};

TEST_F(TextInputBoxTest, ATapFocusesAndTypedTextArrivesAsUtf8) {
    tap(350, 310);
    ASSERT_TRUE(box->isEditing());
    // The box is centred at (400, 300) and measures 200 x 60, so its corner is at 400 - 100 and
    // 300 - 30.
    EXPECT_THAT(platform, ::testing::ElementsAre("start 300,270"));  // the box's world rectangle
    input([] { TextInput::insert("小"); });
    input([] { TextInput::compose("ming"); });
    EXPECT_EQ(box->getText(), "小");  // a composition is not text yet
    // Compositions leave no "changed" entry in the list below; only the insert that commits the
    // character does.
    input([] { TextInput::compose("明"); });
    input([] { TextInput::insert("明"); });
    input([] { TextInput::insert("a"); });
    EXPECT_EQ(box->getText(), "小明a");
    // Backspace removes whole characters, also three-byte ones.
    input([] { TextInput::backspace(); });
    // The first Backspace took the one-byte "a"; this one must take all three bytes of the second
    // character, or invalid UTF-8 would remain.
    input([] { TextInput::backspace(); });
    EXPECT_EQ(box->getText(), "小");
    input([] { TextInput::enter(); });
    EXPECT_FALSE(box->isEditing());
    EXPECT_THAT(events,
                ::testing::ElementsAre("began", "changed:小", "changed:小明", "changed:小明a",
                                       "changed:小明", "changed:小", "ended:小"));
    EXPECT_EQ(platform.back(), "stop");
}

TEST_F(TextInputBoxTest, BackspaceWhileComposingBelongsToTheIme) {
    box->beginEditing();
    input([] { TextInput::insert("ab"); });
    input([] { TextInput::compose("x"); });
    // The composition "x" is still open, so this key must not delete the "b" already committed.
    input([] { TextInput::backspace(); });
    EXPECT_EQ(box->getText(), "ab");
}

TEST_F(TextInputBoxTest, EditingEndsWhenTheFocusGoesElsewhere) {
    // This box covers y 70 to 130, clear of the first one.
    auto other = makeBox(400, 100);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool otherTakesIt;
    };
    const std::vector<Case> cases = {
        {"a touch elsewhere", [&] { tap(900, 600); }, false},
        {"a tap on another box", [&] { tap(400, 100); }, true},
        {"Enter", [&] { input([] { TextInput::enter(); }); }, false},
    };
    for (const auto& c : cases) {
        // The tap on the other box leaves it focused, so the next round has to begin by releasing
        // it.
        other->endEditing();
        box->beginEditing();
        // Drops the "began" just logged, so the first entry left is the one caused by the action.
        events.clear();
        c.act();
        EXPECT_FALSE(box->isEditing()) << c.what;
        ASSERT_FALSE(events.empty()) << c.what;
        // Only the first entry is compared, because a tap on the other box also logs that box's
        // "began" after it.
        EXPECT_EQ(events.front(), "ended:") << c.what;
        EXPECT_EQ(other->isEditing(), c.otherTakesIt) << c.what;
    }
}

TEST_F(TextInputBoxTest, TheScriptTypesIntoTheFocusedBoxAndEndsEditing) {
    std::string error;
    auto script = Script::parse("1.0 tap 400 300\n2.0 text 八个字的名字呀\n3.0 text lost\n",
                                "names.txt", error);
    ASSERT_TRUE(script) << error;
    testsupport::ConsoleCapture console;
    script->schedule();
    // Time 2.5 lies past the tap and the first text, but before the second text at 3.0.
    advanceTo(2.5);
    EXPECT_EQ(box->getText(), "八个字的名字呀");
    // The whole string arrives as one change, and the verb then ends editing itself. That is why
    // the text at 3.0 finds no focus and is only reported.
    EXPECT_THAT(events,
                ::testing::ElementsAre("began", "changed:八个字的名字呀", "ended:八个字的名字呀"));
    advanceTo(3.5);
    EXPECT_EQ(box->getText(), "八个字的名字呀");
    EXPECT_TRUE(console.contains("text: no text box has the focus; \"lost\" went nowhere"));
}

TEST_F(TextInputBoxTest, ABoxThatLeavesTheSceneStopsTakingTextSilently) {
    box->beginEditing();
    events.clear();
    // The fixture still holds the box, so its text can be read after it has left the scene.
    box->removeFromParent();
    advance(0);
    EXPECT_FALSE(TextInput::anyFocus());
    // Leaving the scene gives up the focus and stops the platform input, but sends no "ended"
    // event.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(platform.back(), "stop");
    input([] { TextInput::insert("x"); });
    EXPECT_EQ(box->getText(), "");
}

TEST_F(TextInputBoxTest, OpacityCoversTheWholeBox) {
    box->setText("abc");
    box->setOpacity(0);
    // The opacity has to reach the children too, or the label and background would stay visible.
    for (const auto& child : box->getChildren()) EXPECT_EQ(child->getOpacity(), 0);
    // A see-through box still takes the focus.
    tap(400, 300);
    EXPECT_TRUE(box->isEditing());
    box->endEditing();

    // Shown while editing, see-through again afterwards.
    box->setOpaqueWhileEditing(true);
    box->beginEditing();
    // The override lasts only while editing: 0 becomes 255 on focus and returns to 0 at the end,
    // without another setOpacity call.
    for (const auto& child : box->getChildren()) EXPECT_EQ(child->getOpacity(), 255);
    box->endEditing();
    for (const auto& child : box->getChildren()) EXPECT_EQ(child->getOpacity(), 0);
}

}  // namespace
