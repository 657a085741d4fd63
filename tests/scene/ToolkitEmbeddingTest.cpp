// The program's side of the toolkit: the language setting and its default, the button
// click, the way back, the loading frames and the host's services.
#include "ScreenFixture.h"

#include "app/SceneRegistry.h"
#include "app/ToolkitEmbedding.h"
#include "engine/core/Application.h"
#include "engine/render/SpriteFrameCache.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

// The toolkit language and PLIMZO_LANGUAGE belong to the whole process, so a value left by one
// test would decide the next one's result. Both are cleared before and after each test.
class ToolkitEmbeddingTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        app::resetToolkitLanguageForTests();
        ::unsetenv("PLIMZO_LANGUAGE");
    }
    void TearDown() override {
        app::resetToolkitLanguageForTests();
        ::unsetenv("PLIMZO_LANGUAGE");
        ScreenTest::TearDown();
    }
    app::ToolkitEmbedding embedding;
};

TEST_F(ToolkitEmbeddingTest, TheLanguageComesFromTheSettingTheEnvironmentOrTheSystem) {
    struct Case {
        const char* system;
        const char* want;
    };
    // Of these codes only "zh" gives "cn"; an unlisted one such as "fr" and an empty one both fall
    // back to "en".
    for (const Case& c : {Case{"zh", "cn"}, Case{"en", "en"}, Case{"fr", "en"}, Case{"", "en"}})
        EXPECT_EQ(app::languageForSystem(c.system), c.want) << c.system;

    ::setenv("PLIMZO_LANGUAGE", "cn", 1);
    EXPECT_EQ(embedding.language(), "cn");
    // Success is std::nullopt, a refusal is a value. The variable still holds "cn" here, so
    // reading "en" next shows that the setting wins over the environment.
    EXPECT_EQ(app::setToolkitLanguage("en"), std::nullopt);
    EXPECT_EQ(embedding.language(), "en");
    EXPECT_TRUE(app::setToolkitLanguage("de").has_value());
    EXPECT_EQ(embedding.language(), "en");  // a refused value changes nothing

    // With the setting dropped the variable counts again; "klingon" is refused, so the system's
    // language decides and the console gets a message.
    app::resetToolkitLanguageForTests();
    ::setenv("PLIMZO_LANGUAGE", "klingon", 1);
    const std::string fallback = app::languageForSystem(engine::Application::systemLanguage());
    EXPECT_EQ(embedding.language(), fallback);
    EXPECT_TRUE(console.contains("PLIMZO_LANGUAGE \"klingon\": the language is \"cn\" or \"en\""));
}

TEST_F(ToolkitEmbeddingTest, AButtonPlaysTheClickWhenEffectsAreOn) {
    startSession(true, true);
    embedding.playEffect("button");
    embedding.playEffect("fanfare");  // not a sound of the game
    EXPECT_THAT(takeAudio(), ::testing::ElementsAre("playEffect music/click.mp3"));
}

TEST_F(ToolkitEmbeddingTest, TheWayBackLeadsToTheLauncherOrElseToTheTitle) {
    startSession();
    // A plain scene runs first, so the MainScene found later can only come from topToMain().
    auto start = std::make_shared<engine::Scene>();
    engine::Director::get().runWithScene(start);
    embedding.topToMain();
    advance(0);
    EXPECT_NE(running<gameScene::MainScene>(), nullptr);

    class Launcher : public engine::Scene {};
    // The title is tested before this registration, as a registered "launcher" is preferred to it
    // from here on.
    app::registerStartScene("launcher", [] { return std::make_shared<Launcher>(); });
    embedding.topToMain();
    advance(0);
    EXPECT_NE(dynamic_cast<Launcher*>(engine::Director::get().getRunningScene()), nullptr);
}

TEST_F(ToolkitEmbeddingTest, TheLoadingFramesAreInTheFrameCache) {
    // Emptied first, so the frames found afterwards were put there by loadingFrames() itself.
    engine::SpriteFrameCache::clear();
    const auto names = embedding.loadingFrames();
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.front(), "loading0000");
    EXPECT_EQ(names.back(), "loading0015");
    for (const auto& n : names) EXPECT_TRUE(engine::SpriteFrameCache::has(n)) << n;
}

TEST_F(ToolkitEmbeddingTest, TheHostsServicesGoThroughTheGamesHostOperations) {
    EXPECT_EQ(embedding.getImei(), std::nullopt);  // no bridge: no identifier
    embedding.showSystemMessage("不能为空");
    // Without any bridge the game's toast says so on the console.
    EXPECT_TRUE(console.contains("当前设备非ios或者android"));
    // hostCalls() counts attempts, so the one call in five shows up though no bridge is installed.
    for (int i = 0; i < 5; ++i) embedding.showCutAds();
    EXPECT_EQ(hostCalls("showCutAds"), 1);  // the game's cadence: every fifth request
}

}  // namespace
