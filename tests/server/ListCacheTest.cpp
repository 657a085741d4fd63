// Cached rank lists: reused while their own board stays, whatever happens on other tags, never
// stale after a write or an expiry on their board, and held within their byte bound however
// long the lists are.
#include "RankTestSupport.h"

#include "server/ListCache.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace ranktest;
using rankserver::Board;
using rankserver::ListCache;

namespace {

// A service on SQLite with the in-memory index (the index that can tell its versions).
struct CachedService {
    explicit CachedService(rankserver::ServiceLimits limits = {})
        : store(dir.file("rank.sqlite3")), service(store, index, clock, limits) {
        service.load();
    }
    json ask(const Fields& f) {
        rankserver::ServiceReply r = service.handle(formBody(f));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    }
    std::vector<std::int64_t> values(const char* action, const std::string& tag) {
        std::vector<std::int64_t> v;
        json all = ask(listForm(action, tag, "reader", 10));
        for (const json& e : all["dataList"]) v.push_back(e["value"]);
        return v;
    }
    ScratchDir dir;
    rankserver::ManualClock clock;
    rankserver::SqliteStore store;
    rankserver::MemoryRankIndex index;
    rankserver::RankService service;
};

TEST(ListCacheTest, AWriteToOneTagKeepsTheOtherTagsListsAndRenewsItsOwn) {
    CachedService s;
    const ListCache& cache = s.service.listCache();
    for (const char* action : {"getRankJSON", "getSevenDaysRankJSON"}) {
        SCOPED_TRACE(action);
        const std::string a = std::string("a-") + action;
        s.ask(scoresForm(a, "p1", 10));
        s.ask(scoresForm("b", "p2", 20));
        s.values(action, a);
        std::uint64_t hits = cache.hits();
        std::uint64_t misses = cache.misses();
        // Writes of every kind to tag b.
        s.ask(scoresForm("b", "p3", 30));
        s.ask(nameForm("b", "p2", "bee"));
        s.ask(wordsForm("b", "p2", "buzz"));
        s.ask(allDataForm("b", "p4", "x", "y", 5));
        EXPECT_EQ(s.values(action, a), (std::vector<std::int64_t>{10}));
        EXPECT_EQ(cache.hits(), hits + 1) << "tag a's list was thrown away by writes to tag b";
        EXPECT_EQ(cache.misses(), misses);
        // Writes to tag a show at once: a score, a name.
        s.ask(scoresForm(a, "p5", 11));
        EXPECT_EQ(s.values(action, a), (std::vector<std::int64_t>{11, 10}));
        s.ask(nameForm(a, "p1", "ann"));
        json list = s.ask(listForm(action, a, "reader", 10))["dataList"];
        EXPECT_EQ(list[1]["userName"], "ann");
    }
}

TEST(ListCacheTest, AScoreLeavingTheSevenDayWindowRenewsOnlyThatBoard) {
    CachedService s;
    s.ask(scoresForm("a", "p1", 10));
    s.clock.advance(rankserver::SEVEN_DAYS_MS / 2);
    s.ask(scoresForm("a", "p2", 5));
    EXPECT_EQ(s.values("getSevenDaysRankJSON", "a"), (std::vector<std::int64_t>{10, 5}));
    EXPECT_EQ(s.values("getRankJSON", "a"), (std::vector<std::int64_t>{10, 5}));
    s.clock.advance(rankserver::SEVEN_DAYS_MS / 2);
    std::uint64_t hits = s.service.listCache().hits();
    EXPECT_EQ(s.values("getSevenDaysRankJSON", "a"), (std::vector<std::int64_t>{5}));
    EXPECT_EQ(s.values("getRankJSON", "a"), (std::vector<std::int64_t>{10, 5}));
    EXPECT_EQ(s.service.listCache().hits(), hits + 1) << "the overall list is still good";
}

TEST(ListCacheTest, HugeListsStayWithinTheByteBound) {
    rankserver::ServiceLimits limits;
    limits.maxListLength = 100000;
    limits.listCacheBytes = 256 << 10;
    CachedService s(limits);
    std::vector<rankserver::SqliteStore::Imported> players;
    for (int i = 0; i < 4000; ++i) {
        players.push_back({"big", "imei-" + std::to_string(i), "name" + std::to_string(i),
                           std::string(40, 'w'), i, s.clock.now()});
    }
    s.store.importPlayers(players);
    s.service.load();
    const ListCache& cache = s.service.listCache();
    // Every count asked for is a list of its own: hundreds of lists of ~100 kB each.
    for (int count = 1000; count < 1300; ++count) {
        json j = s.ask(listForm("getRankJSON", "big", "reader", count));
        ASSERT_EQ(j["dataList"].size(), static_cast<std::size_t>(count));
        ASSERT_LE(cache.bytes(), limits.listCacheBytes) << "after a list of " << count;
    }
    EXPECT_GE(cache.entries(), 1u) << "the newest lists are kept";
    // The newest list is among those kept: asked again, it is a hit.
    std::uint64_t hits = cache.hits();
    s.ask(listForm("getRankJSON", "big", "reader", 1299));
    EXPECT_EQ(cache.hits(), hits + 1);
}

TEST(ListCacheTest, EvictsTheOldestAndKeepsNoListLargerThanTheBound) {
    ListCache cache(10000);
    auto list = [](std::size_t bytes) {
        return std::make_shared<const std::string>(std::string(bytes, 'x'));
    };
    for (std::size_t count = 1; count <= 10; ++count)
        cache.put(Board::overall, "t", count, 1, list(2000));
    EXPECT_LE(cache.bytes(), 10000u);
    EXPECT_EQ(cache.find(Board::overall, "t", 1, 1), nullptr) << "the oldest went first";
    EXPECT_NE(cache.find(Board::overall, "t", 10, 1), nullptr);
    // A list above the whole bound is not kept, and pushes nothing else out.
    std::size_t before = cache.entries();
    cache.put(Board::overall, "t", 99, 1, list(20000));
    EXPECT_EQ(cache.find(Board::overall, "t", 99, 1), nullptr);
    EXPECT_EQ(cache.entries(), before);
    // Versions: only the one a list was built under finds it, and a list built under an older
    // version (a slow reader) never replaces a newer one.
    cache.put(Board::sevenDay, "t", 5, 7, list(10));
    cache.put(Board::sevenDay, "t", 5, 6, list(20));
    EXPECT_EQ(cache.find(Board::sevenDay, "t", 5, 6), nullptr);
    ASSERT_NE(cache.find(Board::sevenDay, "t", 5, 7), nullptr);
    EXPECT_EQ(cache.find(Board::sevenDay, "t", 5, 7)->size(), 10u);
    EXPECT_EQ(cache.find(Board::overall, "t", 5, 7), nullptr) << "boards are apart";
}

}  // namespace
