// The rank list's rows: names, row images by the index's parity, the three columns, entries
// that lack fields, and "start" reaching the owner before the list is made.
#include "LoopbackHttpServer.h"
#include "RankScreenFixture.h"

#include "orvendel/rank/RankLayer.h"

#include <gmock/gmock.h>

using namespace testsupport;
using orvendel::rank::RankLayer;

namespace {

class RankListTest : public RankScreenTest {
protected:
    // The list the rank screen makes, without fetching anything.
    std::shared_ptr<RankLayer> makeList() {
        // Calling the constructor directly sends no request, unlike create() in the later tests.
        // The list stands at (0, 100), is 640 by 650, and has rows 48 high with a padding of 20.
        return std::make_shared<RankLayer>("", 0, 100, 640, 650, 48, 20, 30,
                                           engine::Color3B{0, 0, 0}, "", std::any{}, nullptr);
    }
    // Even indexes take the image numbered 1 and odd indexes the one numbered 2, so the file
    // numbers run opposite to the parity.
    static constexpr const char* kEven = "gameui/toplabelback1.png";
    static constexpr const char* kOdd = "gameui/toplabelback2.png";
};

TEST_F(RankListTest, RowsShowIndexNameAndValueOnTheImageOfTheirParity) {
    auto list = makeList();
    list->showList(nlohmann::json::parse(R"([
        {"index": 1, "userName": "小明", "userWords": "", "value": 120},
        {"index": 2, "userName": "Ann", "userWords": "hi", "value": 99},
        {"index": 7, "userWords": "", "value": 40},
        {"index": 8, "userName": "", "value": 3}
    ])"));
    struct Want {
        std::string image;
        std::vector<std::string> texts;
    };
    const std::vector<Want> want = {
        {kOdd, {"1", "小明", "120"}},
        {kEven, {"2", "Ann", "99"}},
        {kOdd, {"7", "Vorlitz7", "40"}},  // no userName: the stand-in with the index
        {kEven, {"8", "", "3"}},          // an empty name is a name
    };
    auto& lv = list->listView();
    // A fatal check, because the loop uses the same index for both the wanted rows and the list's
    // items.
    ASSERT_EQ(lv.itemCount(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // rowOf gathers the labels in child order, so the texts compare as index, name, value.
        const auto row = rowOf(*lv.item(i));
        EXPECT_EQ(row.image, want[i].image) << "row " << i;
        EXPECT_EQ(row.texts, want[i].texts) << "row " << i;
        // Columns at padding, +70 and +310, on the row image's bottom edge.
        EXPECT_THAT(row.at, ::testing::ElementsAre(engine::Vec2{20, 0}, engine::Vec2{90, 0},
                                                   engine::Vec2{330, 0}));
        EXPECT_EQ(lv.item(i)->getContentSize(), (engine::Size{640, 48}));
    }
    EXPECT_TRUE(console.contains("braskLog   RankLayer小明"));
    EXPECT_TRUE(console.contains("braskLog   RankLayerAnn"));
    // Rows from the top of the list, in order.
    EXPECT_EQ(lv.item(0)->getWorldBox().y, 100 + 650 - 48);
    EXPECT_EQ(lv.item(3)->getWorldBox().y, 100 + 650 - 4 * 48);
}

// An entry that is empty, or not an object at all, still takes up a row. That keeps the later
// places, and the parity taken from them, in step with the data.
TEST_F(RankListTest, EntriesWithoutIndexOrValueLeaveThatColumnOutAndStillAlternate) {
    auto list = makeList();
    list->showList(nlohmann::json::parse(R"([
        {"userName": "noIndex", "value": 5},
        {"index": 4, "userName": "noValue"},
        {"index": "12", "value": "7.5", "userName": "texts"},
        {"index": 3.0, "value": 1e3},
        {},
        "not an entry",
        {"index": null, "value": {"deep": true}}
    ])"));
    auto& lv = list->listView();
    ASSERT_EQ(lv.itemCount(), 7u);
    EXPECT_THAT(rowOf(*lv.item(0)).texts, ::testing::ElementsAre("noIndex", "5"));
    EXPECT_EQ(rowOf(*lv.item(0)).image, kOdd);  // the first place in the list stands in
    EXPECT_THAT(rowOf(*lv.item(1)).texts, ::testing::ElementsAre("4", "noValue"));
    EXPECT_EQ(rowOf(*lv.item(1)).image, kEven);
    // An index or value given as text is shown as it is spelled.
    EXPECT_THAT(rowOf(*lv.item(2)).texts, ::testing::ElementsAre("12", "texts", "7.5"));
    EXPECT_THAT(rowOf(*lv.item(3)).texts, ::testing::ElementsAre("3", "Vorlitz3", "1000"));
    // The index wins over the place: this is the fourth row, yet index 3 gives it the odd image.
    EXPECT_EQ(rowOf(*lv.item(3)).image, kOdd);
    EXPECT_THAT(rowOf(*lv.item(4)).texts, ::testing::ElementsAre("Vorlitz"));
    EXPECT_THAT(rowOf(*lv.item(5)).texts, ::testing::ElementsAre("Vorlitz"));
    EXPECT_THAT(rowOf(*lv.item(6)).texts, ::testing::ElementsAre("Vorlitz"));
    EXPECT_EQ(rowOf(*lv.item(6)).image, kOdd);  // seventh place
}

TEST_F(RankListTest, AnEmptyOrMissingListAddsNoRows) {
    auto list = makeList();
    // An object and a bare number are not lists and are treated like an empty one. The same list
    // is reused, so a row added by one text would also show in the next check.
    for (const char* text : {"[]", "null", "{}", "3"}) {
        list->showList(nlohmann::json::parse(text));
        EXPECT_EQ(list->listView().itemCount(), 0u) << text;
    }
}

TEST_F(RankListTest, TheOwnerHearsStartBeforeTheListIsMadeAndThenTheAnswer) {
    LoopbackHttpServer fake([](const ReceivedRequest&) {
        return Reply{200,
                     R"({"dataList":[{"index":1,"userName":"x","value":2}],"nowUserRank":"5名"})"};
    });
    // The port is known only once the server exists, and create() sends its request with the
    // current settings, so this has to stand between the two.
    useServer(fake.port());
    std::vector<std::string> heard;
    // The owner is wrapped as a std::string because any_cast in the callback needs exactly that
    // type; a bare literal would be stored as a pointer and make the cast throw.
    auto list =
        RankLayer::create("", 0, 0, 640, 650, 48, 20, 30, {}, "", std::string("owner"),
                          [&](const std::any& target, const std::string& status) {
                              heard.push_back(std::any_cast<std::string>(target) + ":" + status);
                          });
    // "start" is reported inside create(), before the list variable has its value, so a callback
    // must not rely on the list at that point.
    EXPECT_THAT(heard, ::testing::ElementsAre("owner:start"));
    EXPECT_FALSE(list->getUserRank().has_value());
    advance(0);
    EXPECT_THAT(heard, ::testing::ElementsAre("owner:start", "owner:success"));
    // The answer's "5名" has lost its last character on the way.
    EXPECT_EQ(list->getUserRank(), "5");
    EXPECT_EQ(list->listView().itemCount(), 1u);
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_THAT(fake.requests()[0].body, ::testing::HasSubstr("action=getRankJSON"));
}

TEST_F(RankListTest, AListDiscardedBeforeItsAnswerIgnoresIt) {
    LoopbackHttpServer fake([](const ReceivedRequest&) {
        return Reply{200, R"({"dataList":[],"nowUserRank":"5名"})"};
    });
    useServer(fake.port());
    int heard = 0;
    auto list = RankLayer::create("", 0, 0, 640, 650, 48, 20, 30, {}, "", std::any{},
                                  [&](const std::any&, const std::string&) { ++heard; });
    // Dropped after the request began but before the step that delivers the answer. A list still
    // alive would report "success" too and bring the count to 2.
    list.reset();
    advance(0);
    EXPECT_EQ(heard, 1);  // "start" only
}

}  // namespace

namespace {

// What the service sends is shown only as far as its column has room: a name is cut to eight
// characters and an ellipsis, numbers to twelve, and what is still too wide is drawn smaller
// so that it ends before the next column.
TEST_F(RankListTest, TextsFromTheServiceAreCutAndFittedToTheirColumns) {
    auto list = makeList();
    const std::string hugeName(1000000, 'W');
    nlohmann::json entries = nlohmann::json::array({
        {{"index", 1}, {"userName", "WWWWWWWW"}, {"value", 12}},
        {{"index", 2}, {"userName", hugeName}, {"value", 5}},
        {{"index", 3}, {"userName", "小明小明小明小明小明"}, {"value", 1}},
        {{"index", "12345678901234567"}, {"userName", "Ann"}, {"value", std::string(5000, '9')}},
    });
    list->showList(entries);
    auto& lv = list->listView();
    ASSERT_EQ(lv.itemCount(), 4u);
    const std::vector<std::vector<std::string>> want = {
        {"1", "WWWWWWWW", "12"},
        {"2", "WWWWWWWW…", "5"},
        {"3", "小明小明小明小明…", "1"},
        {"123456789012…", "Ann", "999999999999…"},
    };
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(rowOf(*lv.item(i)).texts, want[i]) << "row " << i;
        // Each label ends before the next column begins (index, name, value; the value
        // before the row's end).
        std::vector<const engine::Label*> labels;
        for (const auto& c : lv.item(i)->getChildren())
            for (const auto& l : c->getChildren())
                if (auto* label = dynamic_cast<const engine::Label*>(l.get()))
                    labels.push_back(label);
        ASSERT_EQ(labels.size(), 3u);
        const double ends[] = {90, 330, 640};
        for (size_t k = 0; k < 3; ++k) {
            const engine::Rect box = labels[k]->getBoundingBox();
            EXPECT_GT(box.width, 0) << "row " << i << " column " << k;
            EXPECT_LE(box.x + box.width, ends[k]) << "row " << i << " column " << k;
        }
    }
    // The log names the player, but not a megabyte of it.
    for (const auto& line : console.lines) EXPECT_LE(line.size(), 400u);
}

}  // namespace
