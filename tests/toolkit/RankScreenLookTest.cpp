// How the rank screen looks in the landscape window: the name panel and a list of 50
// entries, in both languages, on a 16:9 and a 4:3 screen. The portrait screen is shown
// whole, scaled to the visible height and centred; the list is clipped to its well. Set
// PLIMZO_TEST_PNG_DIR to keep the pictures ("rank-<what>-<language>-1136x<height>.png").
#include "RankScreenFixture.h"
#include "RankServerProcess.h"

#include "engine/core/Label.h"
#include "engine/platform/FixedWidthScaling.h"
#include "tests/engine/PixelCanvas.h"

namespace {

using namespace testsupport;

struct Look {
    std::string language;
    int height;  // pixels of a 1136-wide screen
    friend void PrintTo(const Look& l, std::ostream* os) { *os << l.language << " " << l.height; }
};

class RankScreenLookTest : public RankScreenTest, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        RankScreenTest::SetUp();
        server = std::make_unique<RankServerProcess>();
        useServer(server->port());
        game->lang = GetParam().language;
        engine::Director::get().setVisibleSize(engine::fixedWidthVisibleSize(1136, height()));
    }
    void TearDown() override {
        RankScreenTest::TearDown();
        server.reset();
    }
    int height() const { return GetParam().height; }
    std::string name(const std::string& what) const {
        return "rank-" + what + "-" + GetParam().language + "-1136x" + std::to_string(height());
    }
    // Checks shared by both pictures: the portrait screen fills the height, centred, with
    // the backdrop on both sides.
    void checkFrame(const pixeltest::Canvas& canvas) {
        const double scale = height() / 1136.0;
        const double left = (1136 - 640 * scale) / 2;
        EXPECT_DOUBLE_EQ(host->stageScale(), scale);
        EXPECT_TRUE(pixeltest::near(canvas.at(left / 2, height() / 2.0), {24, 28, 40, 255}));
        EXPECT_TRUE(pixeltest::near(canvas.at(1136 - left / 2, height() / 2.0), {24, 28, 40, 255}));
        // The background's frame reaches across the stage (its brown rim at the sides, looked
        // at a few texels in from where it blends into the outline: a scaled copy may put
        // that edge a pixel either way).
        EXPECT_TRUE(canvas.lit(left + 4, height() / 2.0));
        EXPECT_TRUE(canvas.lit(left + 633 * scale, height() / 2.0));
    }
    std::unique_ptr<RankServerProcess> server;
};

TEST_P(RankScreenLookTest, TheNamePanelWithATypedName) {
    auto& s = open();
    typeName(GetParam().language == "cn" ? "小明跑得快" : "Runner");
    pixeltest::Canvas canvas(name("namepanel"), 1136, height());
    checkFrame(canvas);
    // The panel sits over the dimmed screen in the middle; the typed name shows on it.
    const engine::Rect panel = s.nameback()->getWorldBox();
    EXPECT_NEAR(panel.x + panel.width / 2, 568, 1);
    EXPECT_NEAR(panel.y + panel.height / 2, height() / 2.0, 1);
    const engine::Rect label = s.nameLabel()->getWorldBox();
    EXPECT_GT(label.width, 20);
    EXPECT_TRUE(panel.contains({label.x, label.y}));
    EXPECT_TRUE(panel.contains({label.maxX(), label.maxY()}));
    bool ink = false;  // some dark text pixels inside the label's box
    for (double x = label.x; x < label.maxX() && !ink; x += 1) {
        const auto c = canvas.at(x, label.y + label.height / 2);
        ink = c.r < 90 && c.g < 90 && c.b < 90;
    }
    EXPECT_TRUE(ink);
}

TEST_P(RankScreenLookTest, AListOfFiftyEntries) {
    seedPlayers(49);
    postOwnScore(6010);  // between the 19th and the 20th
    prefs().setBool("initName", true);
    auto& s = open();
    ASSERT_NE(s.layer(), nullptr);
    auto& list = s.layer()->listView();
    ASSERT_EQ(list.itemCount(), 50u);
    EXPECT_GT(list.maxScroll(), 0);
    pixeltest::Canvas canvas(name("list"), 1136, height());
    checkFrame(canvas);
    // Rows are drawn inside the list's rectangle only.
    const engine::Rect well = list.clipRect();
    const double x = well.x + well.width / 2;
    EXPECT_TRUE(list.isItemVisible(0));
    EXPECT_FALSE(list.isItemVisible(49));
    const engine::Rect first = list.item(0)->getWorldBox();
    EXPECT_NEAR(first.maxY(), well.maxY(), 1e-6);
    EXPECT_TRUE(canvas.lit(x, first.y + first.height / 2));
    // The rank label shows the player's rank in red.
    const engine::Rect label = s.userRankLabel()->getWorldBox();
    bool red = false;
    for (double px = label.x; px < label.maxX() && !red; px += 1) {
        const auto c = canvas.at(px, label.y + label.height / 2);
        red = c.r > 180 && c.g < 80 && c.b < 80;
    }
    EXPECT_TRUE(red);
    EXPECT_EQ(s.userRankLabel()->getString(),
              GetParam().language == "cn" ? "您当前排名为第20名" : "Your ranking is: 20");

    // Dragged to its end, the last row rests on the bottom edge of the well.
    const engine::Rect before = list.item(49)->getWorldBox();
    touchDown(1, x, well.y + 20);
    touchMove(1, x, well.y + 20 + 3000);
    touchUp(1, x, well.y + 20 + 3000);
    EXPECT_NEAR(list.item(49)->getWorldBox().y, well.y, 1e-6);
    EXPECT_GT(list.item(49)->getWorldBox().y, before.y);
    pixeltest::Canvas end(name("list-end"), 1136, height());
    EXPECT_TRUE(end.lit(x, well.y + 5));
}

// Names with emoji, mixed scripts and a character that no font has: each row's name draws
// within its row, the emoji in their own colours, and nothing spills onto the next row.
TEST_P(RankScreenLookTest, NamesWithEmojiDrawWithinTheirRows) {
    const std::vector<std::string> names = {"\xF0\x9F\x98\x80\xF0\x9F\x98\x8E\xF0\x9F\x8E\x89",
                                            "\xE6\x9D\x8ELee\xF0\x9F\x98\x80",
                                            "\xF4\x8F\xBF\xBD\xE8\xB7\x91"};
    const auto own = game->imei;
    for (size_t i = 0; i < names.size(); ++i) {
        game->imei = "86000000000" + std::to_string(2000 + i);
        orvendel::braskSetAllData(names[i], "", 9000 - 100 * static_cast<int64_t>(i));
        advance(0);
    }
    game->imei = own;
    prefs().setBool("initName", true);
    auto& s = open();
    ASSERT_NE(s.layer(), nullptr);
    auto& list = s.layer()->listView();
    ASSERT_EQ(list.itemCount(), names.size());
    pixeltest::Canvas canvas(name("emoji-names"), 1136, height());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Rect row = list.item(i)->getWorldBox();
        const engine::Label* label = nullptr;
        std::vector<const engine::Node*> pending{list.item(i).get()};
        while (!pending.empty() && !label) {
            const engine::Node* n = pending.back();
            pending.pop_back();
            if (auto* l = dynamic_cast<const engine::Label*>(n); l && l->getString() == names[i])
                label = l;
            for (const auto& c : n->getChildren()) pending.push_back(c.get());
        }
        ASSERT_NE(label, nullptr) << "no label with the name";
        const engine::Rect box = label->getWorldBox();
        EXPECT_GE(box.minY(), row.minY() - 0.5);
        EXPECT_LE(box.maxY(), row.maxY() + 0.5);
        EXPECT_GT(box.width, 10);
        int coloured = 0;
        for (double x = box.x; x < box.maxX(); x += 1) {
            for (double y = box.y; y < box.maxY(); y += 1) {
                const auto c = canvas.at(x, y);
                coloured += c.r > 180 && c.g > 120 && c.b < 90;  // an emoji's yellow
            }
        }
        if (i < 2) {
            EXPECT_GT(coloured, 5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, RankScreenLookTest,
                         ::testing::Values(Look{"cn", 640}, Look{"en", 640}, Look{"cn", 852},
                                           Look{"en", 852}),
                         [](const ::testing::TestParamInfo<Look>& p) {
                             return p.param.language + "_" + std::to_string(p.param.height);
                         });

// Names as wide as their column allows, and wider: each ends before its score, in a window
// of 1136, 852 and 568 px ("rank-longnames-<width>.png").
class LongNameLookTest : public RankScreenServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(LongNameLookTest, EveryNameEndsBeforeItsScore) {
    // The longest names the service keeps: eight characters.
    const std::vector<std::string> names = {"WWWWWWWW", "MMMMMMMM", "小明小明小明小明", "mW"};
    const auto own = game->imei;
    for (size_t i = 0; i < names.size(); ++i) {
        game->imei = "86000000000" + std::to_string(2000 + i);
        orvendel::braskSetAllData(names[i], "", 9000 - static_cast<int64_t>(i));
        advance(0);
    }
    game->imei = own;
    prefs().setBool("initName", true);
    auto& s = open();
    ASSERT_NE(s.layer(), nullptr);
    auto& list = s.layer()->listView();
    ASSERT_EQ(list.itemCount(), names.size());
    const int width = GetParam();
    pixeltest::Canvas canvas("rank-longnames-" + std::to_string(width), width, width * 640 / 1136);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        std::vector<const engine::Label*> labels;
        for (const auto& image : list.item(i)->getChildren())
            for (const auto& c : image->getChildren())
                if (auto* label = dynamic_cast<const engine::Label*>(c.get()))
                    labels.push_back(label);
        ASSERT_EQ(labels.size(), 3u);
        const engine::Rect name = labels[1]->getWorldBox();
        const engine::Rect score = labels[2]->getWorldBox();
        EXPECT_LT(name.maxX(), score.x);
        // No ink of the name between its box and the score: the text itself ends there.
        int ink = 0;
        const double step = 1136.0 / width;
        for (double x = name.maxX() + step; x < score.x - step; x += step) {
            for (double y = name.y + name.height * 0.3; y < name.maxY() - name.height * 0.3;
                 y += step) {
                const auto c = canvas.at(x, y);
                ink += c.r < 60 && c.g < 60 && c.b < 60;
            }
        }
        EXPECT_EQ(ink, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LongNameLookTest, ::testing::Values(1136, 852, 568));

}  // namespace
