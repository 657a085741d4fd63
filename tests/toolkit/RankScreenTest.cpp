// The rank screen against the real rank server on a loopback port with a fresh database:
// the first visit with its name panel, a returning player, the name rule, the server down,
// and what the screen asks of its embedding game.
#include "LoopbackHttpServer.h"
#include "RankScreenFixture.h"
#include "RankServerProcess.h"

#include <gmock/gmock.h>

using namespace testsupport;
using orvendel::rank::SelectScene;

namespace {

TEST_F(RankScreenServerTest, AFirstVisitRegistersTheNameAndThenShowsTheListWithTheRank) {
    seedPlayers(3);      // 8850, 8700, 8550
    postOwnScore(8600);  // third of four, no name yet
    SelectScene& s = open();
    EXPECT_EQ(game->calls, std::vector<std::string>{"cutAds"});
    ASSERT_TRUE(s.isInitName());
    ASSERT_NE(s.nameback(), nullptr);
    EXPECT_EQ(s.loading(), nullptr);  // no indicator and no list before a name
    EXPECT_EQ(s.layer(), nullptr);

    typeName("小明");
    EXPECT_EQ(s.nameLabel()->getString(), "小明");
    EXPECT_EQ(prefs().getString("name", ""), "小明");
    EXPECT_FALSE(prefs().getBool("initName", false));  // nothing is sent before the confirm
    confirm();

    EXPECT_EQ(s.nameback(), nullptr);  // the panel and its dim layer are gone
    EXPECT_EQ(countOnScreen("ColorLayer"), 0);
    EXPECT_TRUE(prefs().getBool("initName", false));
    EXPECT_EQ(s.loading(), nullptr);  // the list came: the indicator went
    ASSERT_NE(s.layer(), nullptr);
    EXPECT_EQ(s.userRankLabel()->getString(), "您当前排名为第3名");
    EXPECT_TRUE(console.contains("当前用户排名为3"));
    EXPECT_TRUE(console.contains("braskLog   请求数据成功"));

    // The server holds the name: the player's row shows it.
    auto& list = s.layer()->listView();
    ASSERT_EQ(list.itemCount(), 4u);
    const auto own = rowOf(*list.item(2));
    EXPECT_THAT(own.texts, ::testing::ElementsAre("3", "小明", "8600"));
    EXPECT_EQ(rowOf(*list.item(0)).texts[1], "runner1");
    EXPECT_TRUE(game->toasts.empty());
}

TEST_F(RankScreenServerTest, AReturningPlayerSeesTheListWhenTheScreenOpens) {
    seedPlayers(2);
    postOwnScore(9999);
    prefs().setBool("initName", true);
    SelectScene& s = open();
    EXPECT_FALSE(s.isInitName());
    EXPECT_EQ(s.nameback(), nullptr);
    EXPECT_EQ(s.loading(), nullptr);
    EXPECT_EQ(s.userRankLabel()->getString(), "您当前排名为第1名");
    ASSERT_NE(s.layer(), nullptr);
    EXPECT_EQ(s.layer()->listView().itemCount(), 3u);
    // Unnamed, the player's own entry is shown under the stand-in name.
    EXPECT_EQ(rowOf(*s.layer()->listView().item(0)).texts[1], "Vorlitz1");
}

TEST_F(RankScreenServerTest, RenamingFetchesTheListAgainAndReplacesIndicatorAndLabel) {
    postOwnScore(100);
    prefs().setBool("initName", true);
    SelectScene& s = open();
    ASSERT_NE(s.layer(), nullptr);
    auto* first = s.layer();
    tapOn(s.modifyBtn());
    ASSERT_NE(s.nameback(), nullptr);
    typeName("Mo");
    confirm();
    ASSERT_NE(s.layer(), nullptr);
    EXPECT_NE(s.layer(), first);
    EXPECT_EQ(rowOf(*s.layer()->listView().item(0)).texts[1], "Mo");
    EXPECT_EQ(countOnScreen("Label"), 1);  // one rank label, not one per init
    EXPECT_EQ(s.loading(), nullptr);
    EXPECT_EQ(std::count(console.lines.begin(), console.lines.end(), "当前用户排名为1"), 2);
}

TEST_F(RankScreenServerTest, OnlyOneOfTwoListsAskedForInARowIsShown) {
    postOwnScore(100);
    prefs().setBool("initName", true);
    SelectScene& s = open();
    console.lines.clear();
    // Two fetches whose answers are both still on their way: the first one's is ignored,
    // even while its list is still alive (held here, as a scene being torn down might), and
    // although it arrives first, when the second list has no answer yet.
    s.init();
    std::shared_ptr<engine::Node> first = s.layer()->shared_from_this();
    s.init();
    advance(0);
    EXPECT_EQ(countOnScreen("Label"), 1);
    EXPECT_EQ(s.loading(), nullptr);
    EXPECT_EQ(std::count_if(console.lines.begin(), console.lines.end(),
                            [](const std::string& l) { return l.rfind("当前用户排名为", 0) == 0; }),
              1);
    EXPECT_TRUE(console.contains("当前用户排名为1"));
    EXPECT_EQ(std::count(console.lines.begin(), console.lines.end(), "braskLog   请求数据成功"), 1);
    EXPECT_EQ(s.layer()->listView().itemCount(), 1u);
    EXPECT_NE(s.layer(), first.get());
}

TEST_F(RankScreenServerTest, TheNameRuleCountsCharactersAndARefusalKeepsTheEarlierName) {
    SelectScene& s = open();
    struct Case {
        std::string typed;
        bool accepted;
        std::string toast;  // "" when none
    };
    const std::vector<Case> cases = {
        {"八个字的名字正好", true, ""},  // 8 Chinese characters (24 bytes)
        {"abcdefgh", true, ""},          // 8 Latin
        {"abcdefghi", false, "不能超过8个字"},
        {"九个字的名字太长了", false, "不能超过8个字"},
        {"", false, "不能为空"},
        {"   ", true, ""},  // spaces are characters
        {"a", true, ""},
    };
    std::string shown;
    for (const auto& c : cases) {
        game->toasts.clear();
        typeName(c.typed);
        if (c.accepted) shown = c.typed;
        EXPECT_EQ(s.nameLabel()->getString(), shown) << "'" << c.typed << "'";
        EXPECT_EQ(s.pendingName(), shown) << "'" << c.typed << "'";
        EXPECT_EQ(prefs().getString("name", "<none>"), shown.empty() ? "<none>" : shown)
            << "'" << c.typed << "'";
        EXPECT_EQ(game->toasts,
                  c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast})
            << "'" << c.typed << "'";
        EXPECT_EQ(s.nameEdit()->getText(), "") << "the field is cleared after every entry";
        EXPECT_EQ(s.rightName(), !shown.empty());
    }
}

TEST_F(RankScreenServerTest, TheConfirmButtonSendsNothingBeforeAValidName) {
    postOwnScore(100);
    SelectScene& s = open();
    typeName("");  // refused
    auto* button = s.confirmBtn();
    touchDown(1, button->getWorldBox().x + 5, button->getWorldBox().y + 5);
    EXPECT_DOUBLE_EQ(button->getScale(), 1.1);
    touchUp(1, button->getWorldBox().x + 5, button->getWorldBox().y + 5);
    advance(1);
    EXPECT_NE(s.nameback(), nullptr);  // still open
    EXPECT_FALSE(prefs().getBool("initName", false));
    EXPECT_EQ(engine::HttpClient::get().inFlight(), 0u);
    EXPECT_EQ(s.layer(), nullptr);
}

TEST_F(RankScreenServerTest, TheDimLayerKeepsASecondPanelFromOpeningButNotTheWayOut) {
    SelectScene& s = open();
    auto* first = s.nameback();
    tapOn(s.modifyBtn());  // under the dim layer
    EXPECT_EQ(s.nameback(), first);
    EXPECT_EQ(countOnScreen("ColorLayer"), 1);
    tapOn(s.exitBtn());
    EXPECT_THAT(game->calls, ::testing::ElementsAre("cutAds", "effect:button", "topToMain"));
    EXPECT_EQ(s.mainScene(), host);  // the launcher's host is the screen's embedding scene
}

TEST_F(RankScreenServerTest, EnglishUsesItsOwnImagesAndTexts) {
    game->lang = "en";
    postOwnScore(100);
    SelectScene& s = open();
    EXPECT_EQ(s.back()->getSpriteFrame()->image->name(), "english/topback.png");
    EXPECT_EQ(s.nameback()->getSpriteFrame()->image->name(), "english/3.png");
    EXPECT_EQ(s.confirmBtn()->getSpriteFrame()->image->name(), "english/Yqueding_0.png");
    EXPECT_EQ(s.modifyBtn()->getSpriteFrame()->image->name(), "english/modifyBtn.png");
    typeName("Ann");
    confirm();
    EXPECT_EQ(s.userRankLabel()->getString(), "Your ranking is: 1");
}

class RankScreenDownTest : public RankScreenTest {
protected:
    void SetUp() override {
        RankScreenTest::SetUp();
        useServer(closed.port());
    }
    ClosedPort closed;
};

TEST_F(RankScreenDownTest, ANameThatCannotBeRegisteredIsToldAndAskedForAgainNextTime) {
    SelectScene& s = open();
    typeName("小明");
    confirm();
    EXPECT_EQ(game->toasts, std::vector<std::string>{"设置名字失败，请检查网络"});
    EXPECT_FALSE(prefs().getBool("initName", false));
    EXPECT_EQ(prefs().getString("name", ""), "小明");
    EXPECT_EQ(s.nameback(), nullptr);
    EXPECT_EQ(s.layer(), nullptr);
    // The rename button opens the panel again.
    tapOn(s.modifyBtn());
    EXPECT_NE(s.nameback(), nullptr);
}

// While the list is on its way (a server that never answers), the indicator shows its 16
// frames in turn, 0.02 s each, over and over (0.32 s a round).
TEST_F(RankScreenTest, WhileTheListIsOnItsWayTheIndicatorTurnsAFrameEveryFiftieth) {
    testsupport::LoopbackHttpServer silent([](const testsupport::ReceivedRequest&) {
        return testsupport::Reply{200, "", testsupport::Reply::Kind::Silent};
    });
    useServer(silent.port());
    engine::HttpClient::get().setDelivery(engine::HttpClient::Delivery::AsTheyArrive);
    prefs().setBool("initName", true);
    SelectScene& s = open();
    ASSERT_NE(s.loading(), nullptr);
    const double start = engine::toSeconds(engine::Director::get().now());
    struct Case {
        double after;  // seconds since the indicator began
        int frame;
    } cases[] = {{0, 0},      {0.019, 0}, {0.02, 1},   {0.039, 1}, {0.04, 2}, {0.1, 5},
                 {0.299, 14}, {0.3, 15},  {0.319, 15}, {0.32, 0},  {0.341, 1}};
    for (const auto& c : cases) {
        advanceTo(start + c.after);
        char name[32];
        std::snprintf(name, sizeof name, "loading%04d", c.frame);
        EXPECT_EQ(s.loading()->getSpriteFrame(), engine::SpriteFrameCache::get(name))
            << c.after << " s: frame " << c.frame;
    }
    EXPECT_EQ(s.loading()->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(s.layer()->listView().itemCount(), 0u);
    host.reset();
    engine::HttpClient::get().reset();
}

// The server stopped, then started again: the screen stops its indicator and says the list
// cannot be fetched, in its language, and a tap on that message fetches it again.
TEST_F(RankScreenTest, AListThatCannotBeFetchedSaysSoAndATapFetchesAgain) {
    struct Case {
        const char* lang;
        const char* message;
        const char* rankText;
    };
    const Case cases[] = {
        {"cn", "无法连接排行榜服务\n点击这里重试", "您当前排名为第1名"},
        {"en", "The ranking service\ncannot be reached.\nTap here to try again.",
         "Your ranking is: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        game->lang = c.lang;
        prefs().setBool("initName", true);
        auto server = std::make_unique<RankServerProcess>();
        useServer(server->port());
        server.reset();

        SelectScene& s = open();
        EXPECT_TRUE(console.contains("braskLog   请求数据失败"));
        EXPECT_EQ(s.loading(), nullptr);
        ASSERT_NE(s.failureMessage(), nullptr);
        EXPECT_EQ(s.failureMessage()->getString(), c.message);
        EXPECT_TRUE(s.failureMessage()->isRunning());
        EXPECT_EQ(s.layer()->listView().itemCount(), 0u);

        server = std::make_unique<RankServerProcess>();
        useServer(server->port());
        postOwnScore(500);
        tapOn(s.failureMessage());
        EXPECT_EQ(s.failureMessage(), nullptr);
        EXPECT_EQ(s.loading(), nullptr);
        EXPECT_EQ(s.userRankLabel()->getString(), c.rankText);
        EXPECT_EQ(s.layer()->listView().itemCount(), 1u);
        EXPECT_EQ(countOnScreen("Label"), 1);
        host.reset();
    }
}

// The screen's fixed looks, each read from what is on screen, so that a changed value fails.
TEST_F(RankScreenDownTest, ThePresentationValuesAreTheScreensOwn) {
    SelectScene& s = open();  // a first visit: the name panel is open
    s.init();                 // and the indicator and the rank label are shown over it
    const engine::ColorLayer* dim = nullptr;
    for (const auto& c : s.getChildren()) {
        if (auto* layer = dynamic_cast<const engine::ColorLayer*>(c.get())) dim = layer;
    }
    ASSERT_NE(dim, nullptr);
    ASSERT_NE(s.nameLabel(), nullptr);
    ASSERT_NE(s.userRankLabel(), nullptr);
    struct Value {
        const char* what;
        double seen, want;
    } values[] = {
        {"dim layer alpha", static_cast<double>(dim->getColor().a), 130},
        {"dim layer z", static_cast<double>(dim->getLocalZOrder()), 10},
        {"panel z", static_cast<double>(s.nameback()->getLocalZOrder()), 10},
        {"exit button scale", s.exitBtn()->getScale(), 1.5},
        {"exit button z", static_cast<double>(s.exitBtn()->getLocalZOrder()), 4},
        {"modify button z", static_cast<double>(s.modifyBtn()->getLocalZOrder()), 2},
        {"rank label z", static_cast<double>(s.userRankLabel()->getLocalZOrder()), 10},
        {"rank label size", static_cast<double>(s.userRankLabel()->getFontSize()), 35},
        {"rank label red", static_cast<double>(s.userRankLabel()->getColor().r), 255},
        {"rank label green", static_cast<double>(s.userRankLabel()->getColor().g), 0},
        {"name label size", static_cast<double>(s.nameLabel()->getFontSize()), 50},
        {"name label red", static_cast<double>(s.nameLabel()->getColor().r), 0},
        {"name label left-aligned",
         static_cast<double>(s.nameLabel()->getAlignment() == engine::TextAlign::Left), 1},
    };
    for (const auto& v : values) EXPECT_EQ(v.seen, v.want) << v.what;

    // The panel shrinks to 0.01 over 0.15 s after confirm, and only then is the name sent.
    typeName("小明");
    engine::Sprite* panel = s.nameback();
    tapOn(s.confirmBtn());
    const double released = engine::toSeconds(engine::Director::get().now());
    struct Step {
        double after, scale;
    } steps[] = {{0.05, 1 + (0.01 - 1) / 3}, {0.1, 1 + (0.01 - 1) * 2 / 3}, {0.149, -1}};
    for (const auto& step : steps) {
        advanceTo(released + step.after);
        if (step.scale >= 0) {
            EXPECT_NEAR(panel->getScale(), step.scale, 1e-9) << step.after;
        }
        EXPECT_TRUE(game->toasts.empty()) << step.after;  // nothing sent yet
    }
    advanceTo(released + 0.15);
    EXPECT_EQ(game->toasts, std::vector<std::string>{"设置名字失败，请检查网络"});
}

// A service that gives a rank text of one character: the rank text is empty.
TEST_F(RankScreenTest, AnEmptyRankTextAndAnEmptyListStillShowTheLabel) {
    LoopbackHttpServer fake([](const ReceivedRequest&) {
        return Reply{200, R"({"dataList":[],"nowUserRank":"名"})"};
    });
    useServer(fake.port());
    prefs().setBool("initName", true);
    SelectScene& s = open();
    EXPECT_EQ(s.userRankLabel()->getString(), "您当前排名为第名");
    EXPECT_EQ(s.loading(), nullptr);
    EXPECT_EQ(s.layer()->listView().itemCount(), 0u);
    EXPECT_TRUE(console.contains("当前用户排名为"));
}

}  // namespace
