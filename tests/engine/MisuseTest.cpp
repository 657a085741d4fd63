// Misusing the engine is loud: a debug build stops with a line that says what the caller
// did and what to do instead; a release build writes that line and ignores the call.
#include "TestSupport.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>

using namespace engine;

namespace {

// Runs a table of wrong calls against a node in a running scene. Each row pairs a call with the
// pattern of its message and a check that nothing changed. With NDEBUG the call must return, leave
// one console line and pass the check; without it the call must end the process with that message.
class MisuseTest : public testsupport::EngineTest {
public:
    // Public because the table's lambdas reach the fixture through a MisuseTest reference, which
    // gives a derived test class no access to protected members.
    void step(double seconds) { advance(seconds); }

    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    std::shared_ptr<Node> node = Node::create();

protected:
    void SetUp() override {
        EngineTest::SetUp();
        Director::get().runWithScene(scene);
        scene->addChild(node);
        // The last case posts a touch at now() - 1, and its pattern has digits but no minus sign,
        // so the clock has to move on first.
        advance(1);
    }
};

struct Misuse {
    const char* name;
    std::function<void(MisuseTest&)> call;
    const char* line;                            // what the console line starts with
    std::function<void(MisuseTest&)> unchanged;  // release: the call left things as they were
};

TEST_F(MisuseTest, EachMisuseStopsADebugBuildAndIsOneLineInARelease) {
    const Misuse cases[] = {
        {"null child", [](MisuseTest& t) { t.node->addChild(nullptr); },
         "engine misuse: addChild: the child is null",
         [](MisuseTest& t) { EXPECT_TRUE(t.node->getChildren().empty()); }},
        {"node as its own child", [](MisuseTest& t) { t.node->addChild(t.node); },
         "engine misuse: addChild: a node was added as its own child",
         [](MisuseTest& t) {
             EXPECT_TRUE(t.node->getChildren().empty());
             EXPECT_EQ(t.node->getParent(), t.scene.get());
         }},
        {"null action", [](MisuseTest& t) { t.node->runAction(nullptr); },
         "engine misuse: runAction: the action is null",
         [](MisuseTest& t) { EXPECT_EQ(t.node->getNumberOfRunningActions(), 0u); }},
        {"null scene", [](MisuseTest&) { Director::get().replaceScene(nullptr); },
         "engine misuse: replaceScene: the new scene is null",
         [](MisuseTest& t) {
             // Lets time pass, so that a replacement put off until the next step would show as
             // well.
             t.step(0.1);
             EXPECT_EQ(Director::get().getRunningScene(), t.scene.get());
         }},
        {"touch in the past",
         [](MisuseTest&) {
             Director::get().postTouches(Director::get().now() - 1, TouchPhase::Began,
                                         {Touch{1, {10, 10}}});
         },
         "engine misuse: schedule: the event's time [0-9]+ us is before the clock's",
         [](MisuseTest& t) { t.step(0.1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef NDEBUG
        testsupport::ConsoleCapture console;
        c.call(*this);
        ASSERT_EQ(console.lines.size(), 1u);
        // The line is a regular expression, as the time in the last case varies; the ^ ties it to
        // the start.
        EXPECT_THAT(console.lines[0], ::testing::ContainsRegex(std::string("^") + c.line));
        c.unchanged(*this);
#else
        // The call runs in a child process, so this one goes on to the next row with its state
        // untouched.
        EXPECT_DEATH(c.call(*this), c.line);
#endif
    }
}

}  // namespace
