/*
 * Covers the start-up calls of the toolkit: OrvendelInit storing the tag and log switch, braskLog
 * writing its prefixed line, and braskInit giving a scene its toast. The tag, the switch and
 * resultDialog are globals shared by the tests, so what one call leaves behind is what the next
 * one meets.
 */
#include "TestSupport.h"

#include "engine/core/Director.h"
#include "orvendel/SceneEx.h"
#include "orvendel/init.h"

#include <gtest/gtest.h>

using namespace orvendel;

namespace {

class ToolkitInitTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        // Tag and switch outlive a test, and some tests leave the log off; this puts back an empty
        // tag and a log that is on.
        OrvendelInit("");
        EngineTest::TearDown();
    }
};

TEST_F(ToolkitInitTest, ALaterInitReplacesTagAndSwitch) {
    OrvendelInit("com.first");
    EXPECT_EQ(appTag, "com.first");
    OrvendelInit("com.second", false);
    EXPECT_EQ(appTag, "com.second");
    EXPECT_FALSE(braskLogEnabled());
}

TEST_F(ToolkitInitTest, TheLogIsOnUnlessTheSwitchIsFalse) {
    struct Case {
        std::optional<bool> showLog;
        bool written;
    } cases[] = {{std::nullopt, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        // A new capture for each case makes the line count start from zero.
        testsupport::ConsoleCapture console;
        OrvendelInit("tag", c.showLog);
        braskLog("hello");
        EXPECT_EQ(console.lines.size(), c.written ? 1u : 0u);
    }
}

TEST_F(ToolkitInitTest, BraskLogWritesTextOrNumberAndOnlyTheFirstArgument) {
    testsupport::ConsoleCapture console;
    OrvendelInit("tag");
    braskLog("move completed");
    braskLog(42);
    braskLog(-7, "ignored");
    braskLog(2.5);
    braskLog(std::string("first"), "second", 3);
    EXPECT_EQ(console.lines,
              (std::vector<std::string>{"braskLog   move completed", "braskLog   42",
                                        "braskLog   -7", "braskLog   2.5", "braskLog   first"}));
}

TEST_F(ToolkitInitTest, BraskInitGivesEachSceneItsOwnToast) {
    auto first = std::make_shared<engine::Scene>();
    auto second = std::make_shared<engine::Scene>();
    braskInit(*first);
    // Locked before the second braskInit, which points resultDialog at the newer toast.
    auto firstToast = resultDialog.lock();
    braskInit(*second);
    auto secondToast = resultDialog.lock();
    ASSERT_TRUE(firstToast && secondToast);
    EXPECT_NE(firstToast, secondToast);
    ASSERT_EQ(first->getChildren().size(), 1u);
    EXPECT_EQ(first->getChildren()[0], firstToast);
    EXPECT_EQ(second->getChildren()[0], secondToast);
    EXPECT_EQ(secondToast->getLocalZOrder(), 10);
    EXPECT_FALSE(secondToast->bg->isVisible());
    // Once its scene is gone, the reference is empty rather than dangling.
    firstToast.reset();
    // The test's own reference has to go as well as the scene, or it would keep the toast alive
    // and resultDialog would not expire.
    secondToast.reset();
    second.reset();
    EXPECT_TRUE(resultDialog.expired());
}

}  // namespace
