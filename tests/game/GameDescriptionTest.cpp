// What the game hands the engine at start. The folder and magic text are where every earlier
// build kept a player's preferences, so they never change by accident; the test programs
// describe the engine the same way, so that tests see the engine as the game runs it.
#include "TestSupport.h"

#include "game/GameDescription.h"

namespace {

TEST(GameDescriptionTest, KeepsTheNamesFoldersAndDesignSizeOfEarlierBuilds) {
    const engine::AppDescription d = game::gameDescription();
    EXPECT_EQ(d.title, "Plimzo");
    EXPECT_EQ(d.name, "plimzo");
    EXPECT_EQ(d.organization, "brask");
    EXPECT_EQ(d.application, "plimzo");
    EXPECT_EQ(d.preferenceMagic, "plimzo-prefs ");
    EXPECT_EQ(d.noDisplayHint, "try the headless runner: plimzo --headless --until 10");
    EXPECT_EQ(d.designSize, (engine::Size{1136, 640}));
    EXPECT_EQ(game::kDesignSize, d.designSize);

    const engine::AppDescription tests = testsupport::testDescription();
    EXPECT_EQ(tests.title, d.title);
    EXPECT_EQ(tests.name, d.name);
    EXPECT_EQ(tests.organization, d.organization);
    EXPECT_EQ(tests.application, d.application);
    EXPECT_EQ(tests.preferenceMagic, d.preferenceMagic);
    EXPECT_EQ(tests.noDisplayHint, d.noDisplayHint);
    EXPECT_EQ(tests.designSize, d.designSize);
}

}  // namespace
