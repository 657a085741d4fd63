// Ranks against a brute-force model: random players, scores with many ties, names and words,
// over simulated days; after every write every player's place and the top of both boards are
// checked, and a server restarted on the same store answers the same.
#include "Backends.h"
#include "RankTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

using nlohmann::json;
using namespace ranktest;
using rankserver::SEVEN_DAYS_MS;
using rankserver::TimeMs;

namespace {

const TimeMs HOUR = 3600 * 1000;
const TimeMs DAY = 24 * HOUR;

// Every score ever posted, ranked by brute force.
struct Model {
    // seq is the order of posting. It decides between scores that have the same value and the same
    // millisecond.
    struct Score {
        std::int64_t value;
        TimeMs at;
        int seq;
    };
    // All scores are kept, not just the best: a lower one can become the seven-day best once a
    // higher one has grown too old.
    struct Player {
        std::string imei;
        std::optional<std::string> name, words;
        std::vector<Score> scores;
    };
    // Map entries stay where they are when others are added, so the Player pointers in a board and
    // the references held by the test remain valid.
    std::map<std::string, std::map<std::string, Player>> tags;
    int seq = 0;

    // Higher value first, then earlier time, then earlier posting. seq differs for every score, so
    // no two compare equal and the unstable std::sort in board() still gives one fixed order.
    static bool better(const Score& a, const Score& b) {
        if (a.value != b.value) return a.value > b.value;
        if (a.at != b.at) return a.at < b.at;
        return a.seq < b.seq;
    }
    // The player's best score, over all time when windowAt is empty. Gives nothing when no score
    // counts, and board() then leaves the player out.
    static std::optional<Score> bestOf(const Player& p, std::optional<TimeMs> windowAt) {
        std::optional<Score> best;
        for (const Score& s : p.scores) {
            // A score counts while now is before its time plus seven days. At exactly seven days
            // it is already out.
            if (windowAt && !(*windowAt < s.at + SEVEN_DAYS_MS)) continue;
            if (!best || better(s, *best)) best = s;
        }
        return best;
    }
    // The board in rank order.
    std::vector<std::pair<const Player*, Score>> board(const std::string& tag, bool sevenDay,
                                                       TimeMs now) const {
        std::vector<std::pair<const Player*, Score>> b;
        auto it = tags.find(tag);
        if (it == tags.end()) return b;
        for (const auto& [imei, p] : it->second) {
            if (auto s = bestOf(p, sevenDay ? std::optional<TimeMs>(now) : std::nullopt)) {
                b.emplace_back(&p, *s);
            }
        }
        std::sort(b.begin(), b.end(), [](auto& x, auto& y) { return better(x.second, y.second); });
        return b;
    }
};

// Each case runs on every store and index.
class RankModelTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!Backend::available(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
        // Made once per case and kept through every open(), so that a reopened store finds the
        // data written before.
        place = std::make_unique<Backend>(GetParam(), dir.path());
    }
    // Starts the server again on the same store: the index is built anew from it.
    void open() {
        // The service refers to the index and the store, so it goes first and the store last. The
        // old store is also closed before a new one is opened on the same place.
        service.reset();
        index.reset();
        store.reset();
        store = place->openStore();
        index = place->openIndex(*store);
        service = std::make_unique<rankserver::RankService>(*store, *index, clock);
        service->load();
    }
    // Calls the service directly, without HTTP, in the test's own thread. The manual clock
    // therefore stands still between a request and the model's record of it.
    json ask(const Fields& f) {
        rankserver::ServiceReply r = service->handle(formBody(f));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    }
    // Every player's place and the first entries of both boards of `tag`, as the model has them.
    void checkTag(const std::string& tag, const std::string& context) {
        TimeMs now = clock.now();
        for (bool sevenDay : {false, true}) {
            auto board = model.board(tag, sevenDay, now);
            const char* action = sevenDay ? "getSevenDaysRankJSON" : "getRankJSON";
            std::map<std::string, std::size_t> place;
            // Places count from 1. A player missing from the map has no score on this board and is
            // expected at 0.
            for (std::size_t i = 0; i < board.size(); ++i) place[board[i].first->imei] = i + 1;
            bool listChecked = false;
            for (const auto& [imei, p] : model.tags[tag]) {
                std::size_t expected = place.count(imei) ? place[imei] : 0;
                // Only the first player's request fetches entries, up to 12; the others ask for 0
                // and check their own place, which keeps a check after every write cheap.
                int n = listChecked ? 0 : 12;
                json j = ask(listForm(action, tag, imei, n));
                // A failed ASSERT leaves only this helper, so the random test looks at
                // HasFatalFailure() after calling it.
                ASSERT_EQ(j["nowUserRank"], std::to_string(expected) + "名")
                    << context << " " << action << " " << imei;
                if (!listChecked) {
                    listChecked = true;
                    const json& l = j["dataList"];
                    ASSERT_EQ(l.size(), std::min<std::size_t>(12, board.size())) << context;
                    for (std::size_t i = 0; i < l.size(); ++i) {
                        const Model::Player& mp = *board[i].first;
                        EXPECT_EQ(l[i]["index"], i + 1);
                        EXPECT_EQ(l[i]["value"], board[i].second.value) << context << " #" << i;
                        if (mp.name) {
                            EXPECT_EQ(l[i]["userName"], *mp.name) << context << " #" << i;
                        } else {
                            EXPECT_FALSE(l[i].contains("userName")) << context;
                        }
                        // Words that were never set come back as an empty string, whereas a name
                        // that was never set is left out of the entry.
                        EXPECT_EQ(l[i]["userWords"], mp.words.value_or(""));
                    }
                }
                // getUserRank gives the overall place, so it is compared on the overall pass only.
                if (!sevenDay) {
                    EXPECT_EQ(ask(listForm("getUserRank", tag, imei, 1))["nowUserRank"],
                              std::to_string(expected) + "名");
                }
            }
        }
    }

    // Members are destroyed from the last to the first: service, index, store, place and then the
    // folder, so nothing outlives what it uses.
    ScratchDir dir;
    rankserver::ManualClock clock;
    std::unique_ptr<Backend> place;
    std::unique_ptr<rankserver::Store> store;
    std::unique_ptr<rankserver::RankIndex> index;
    std::unique_ptr<rankserver::RankService> service;
    Model model;
};

TEST_P(RankModelTest, RandomWritesOverSimulatedDaysMatchTheModel) {
    open();
    // The fixed seed makes each run and each backend see the same writes, so a failing write
    // number can be reproduced.
    std::mt19937 rng(20261223);
    const std::vector<std::string> tags = {"alpha", "beta"};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int writes = 300;
    for (int w = 0; w < writes; ++w) {
        // Mostly within the same millisecond or hours apart; now and then days at once.
        int step = pick(10);
        // Steps 0 to 2 keep the time, 3 to 8 add up to 20 hours and 9 adds three days. That is
        // about 13 hours a write, or some 165 days over 300 writes, so scores keep leaving the
        // seven-day window.
        clock.advance(step < 3 ? 0 : step < 9 ? pick(static_cast<int>(20 * HOUR)) : 3 * DAY);
        const std::string& tag = tags[static_cast<std::size_t>(pick(2))];
        // With 30 players over two boards and only 15 score values, ties are frequent.
        std::string imei = "86" + std::to_string(pick(30));
        Model::Player& p = model.tags[tag][imei];
        p.imei = imei;
        // Of ten kinds, 0 to 5 post a score, 6 and 7 set a name, 8 sets words and 9 sets
        // everything at once.
        int kind = pick(10);
        std::string context = "write " + std::to_string(w);
        if (kind < 6) {
            std::int64_t v = pick(15);
            json j = ask(scoresForm(tag, imei, v));
            p.scores.push_back({v, clock.now(), model.seq++});
            // The scores action answers the 0-based overall place, which is the index in this
            // board. The search ends because p has just been given a score and must be on it.
            auto board = model.board(tag, false, clock.now());
            std::size_t at = 0;
            while (board[at].first != &p) ++at;
            ASSERT_EQ(j["nowUserRank"], at) << context;
        } else if (kind < 8) {
            p.name = "n" + std::to_string(pick(1000));
            ask(nameForm(tag, imei, *p.name));
        } else if (kind < 9) {
            p.words = "w" + std::to_string(pick(1000));
            ask(wordsForm(tag, imei, *p.words));
        } else {
            std::int64_t v = pick(15);
            p.name = "a" + std::to_string(pick(1000));
            p.words = "b" + std::to_string(pick(1000));
            ask(allDataForm(tag, imei, *p.name, *p.words, v));
            p.scores.push_back({v, clock.now(), model.seq++});
        }
        checkTag(tag, context);
        if (HasFatalFailure()) return;
        // Restart now and then: the index rebuilt from the store answers the same.
        if (w % 100 == 99) {
            // Happens after writes 99, 199 and 299. Both boards are checked then, not just the one
            // written last.
            open();
            for (const auto& t : tags) checkTag(t, context + " after restart");
        }
    }
    // Long after the last score every seven-day board is empty and the overall ones stay.
    clock.advance(8 * DAY);
    for (const auto& t : tags) checkTag(t, "eight days later");
}

TEST_P(RankModelTest, ABestScoreFallsOutOfTheSevenDayWindow) {
    open();
    const TimeMs t0 = clock.now();
    auto place = [&](const char* action, const char* imei) {
        return ask(listForm(action, "t", imei, 10))["nowUserRank"].get<std::string>();
    };
    auto values = [&](const char* action) {
        std::vector<std::int64_t> v;
        // The answer is held in a variable because looping over a part of a temporary would read
        // it after it was destroyed.
        json answer = ask(listForm(action, "t", "a", 10));
        for (const json& e : answer["dataList"]) v.push_back(e["value"]);
        return v;
    };
    const char* seven = "getSevenDaysRankJSON";
    ask(scoresForm("t", "a", 100));
    clock.set(t0 + 1 * DAY);
    ask(scoresForm("t", "b", 70));
    clock.set(t0 + 3 * DAY);
    ask(scoresForm("t", "a", 50));
    // One millisecond before the limit a's 100 still counts and hides a's later 50, since a player
    // has one entry per board.
    clock.set(t0 + SEVEN_DAYS_MS - 1);
    EXPECT_EQ(values(seven), (std::vector<std::int64_t>{100, 70}));
    // At exactly seven days the 100 has left; a's 50 takes its place, behind b.
    clock.set(t0 + SEVEN_DAYS_MS);
    EXPECT_EQ(values(seven), (std::vector<std::int64_t>{70, 50}));
    EXPECT_EQ(place(seven, "a"), "2名");
    EXPECT_EQ(place("getRankJSON", "a"), "1名");
    // Day 8 is exactly seven days after b's 70, so only a's 50 from day 3 is left. It leaves in
    // turn on day 10.
    clock.set(t0 + 1 * DAY + SEVEN_DAYS_MS);
    EXPECT_EQ(values(seven), (std::vector<std::int64_t>{50}));
    EXPECT_EQ(place(seven, "b"), "0名");
    clock.set(t0 + 3 * DAY + SEVEN_DAYS_MS);
    EXPECT_EQ(values(seven), (std::vector<std::int64_t>{}));
    EXPECT_EQ(place(seven, "a"), "0名");
    EXPECT_EQ(values("getRankJSON"), (std::vector<std::int64_t>{100, 70}));
    // A restart in between the windows gives the same boards.
    open();
    // The reopened store still holds the old scores, so this checks that loading does not put
    // expired ones back on the seven-day board.
    EXPECT_EQ(values(seven), (std::vector<std::int64_t>{}));
    EXPECT_EQ(values("getRankJSON"), (std::vector<std::int64_t>{100, 70}));
}

// A player posting the same and falling scores again and again, among players of other values:
// every answer as the clock walks across the window is the model's, and the player's rows stay
// two per value however many times a value is posted.
TEST_P(RankModelTest, RepeatedScoresDoNotPileUp) {
    open();
    const std::string tag = "pile";
    auto post = [&](const std::string& imei, std::int64_t v) {
        ask(scoresForm(tag, imei, v));
        Model::Player& p = model.tags[tag][imei];
        p.imei = imei;
        p.scores.push_back({v, clock.now(), model.seq++});
    };
    const std::int64_t others[] = {45, 35, 25, 15};
    for (std::size_t i = 0; i < std::size(others); ++i)
        post("other" + std::to_string(i), others[i]);
    // Forty posts an hour apart: the same 40, then the same 30, then 20 and 10 by turns.
    for (int i = 0; i < 160; ++i) {
        clock.advance(HOUR);
        post("piler", i < 40 ? 40 : i < 80 ? 30 : i % 2 ? 20 : 10);
        if (i % 40 == 39) checkTag(tag, "post " + std::to_string(i));
        if (HasFatalFailure()) return;
    }
    std::optional<rankserver::PlayerRecord> piler = store->player(tag, "piler", clock.now());
    ASSERT_TRUE(piler);
    EXPECT_LE(piler->recent.size(), 2u * 4) << "rows piled up: at most two per value";
    // Across the window, every few hours, and after a restart on the way.
    for (int h = 0; h < 8 * 24; h += 7) {
        clock.advance(7 * HOUR);
        checkTag(tag, "hour " + std::to_string(h));
        if (HasFatalFailure()) return;
        if (h == 7 * 24 - 7) open();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RankModelTest, ::testing::ValuesIn(backendNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
