// What every store keeps, the same for SQLite and PostgreSQL: a player's name, words, best
// and recent scores across reopening, and the recent-score rule. Then PostgreSQL's own cases:
// two servers writing one player at once, a database from a newer server, and a database that
// goes away and comes back.
#include "Backends.h"
#include "PostgresInstance.h"
#include "RankTestSupport.h"

#include "server/PostgresStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <thread>

using namespace ranktest;
using rankserver::PlayerRecord;
using rankserver::PostgresStore;
using rankserver::ScoreRecord;
using rankserver::SEVEN_DAYS_MS;
using rankserver::SqliteStore;
using rankserver::Store;

namespace {

const rankserver::TimeMs T0 = 1'700'000'000'000;

std::vector<std::int64_t> values(const std::vector<ScoreRecord>& scores) {
    std::vector<std::int64_t> v;
    for (const auto& s : scores) v.push_back(s.value);
    return v;
}

PostgresInstance& postgres() {
    return sharedPostgres();
}

// Opens a store of one kind again and again on the same place.
class StoreContractTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres") {
            if (!PostgresInstance::available()) GTEST_SKIP() << "PostgreSQL is not installed";
            uri = postgres().createDatabase();
        }
    }
    std::unique_ptr<Store> open() {
        if (GetParam() == "postgres") return std::make_unique<PostgresStore>(uri);
        return std::make_unique<SqliteStore>(dir.file("rank.sqlite3"));
    }
    ScratchDir dir;
    std::string uri;
};

TEST_P(StoreContractTest, KeepsNameWordsBestAndRecentAcrossReopening) {
    {
        std::unique_ptr<Store> store = open();
        EXPECT_EQ(store->schemaVersion(), GetParam() == "postgres"
                                              ? rankserver::PostgresStore::SCHEMA_VERSION
                                              : rankserver::SqliteStore::SCHEMA_VERSION);
        EXPECT_FALSE(store->player("t", "a", T0));
        PlayerRecord p = store->setName("t", "a", "Ann");
        EXPECT_EQ(p.name, "Ann");
        EXPECT_FALSE(p.words);
        EXPECT_FALSE(p.best);
        store->setWords("t", "a", "hi");
        store->postScore("t", "a", 10, T0);
        store->postScore("t", "a", 30, T0 + 1);
        p = store->postScore("t", "a", 20, T0 + 2);
        EXPECT_EQ(values(p.recent), (std::vector<std::int64_t>{30, 20}));
        ASSERT_TRUE(p.best);
        EXPECT_EQ(p.best->value, 30);
        EXPECT_EQ(p.best->at, T0 + 1);
        // Same identifier in another tag is another player.
        store->postScore("u", "a", 99, T0);
        p = store->setAll("u", "b", "名字", "words", 7, T0 + 5);
        EXPECT_EQ(p.name, "名字");
        EXPECT_EQ(p.best->value, 7);
    }
    std::unique_ptr<Store> store = open();
    std::optional<PlayerRecord> p = store->player("t", "a", T0 + 3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Ann");
    EXPECT_EQ(p->words, "hi");
    EXPECT_EQ(p->best->value, 30);
    EXPECT_EQ(values(p->recent), (std::vector<std::int64_t>{30, 20}));
    int seen = 0;
    store->forEachPlayer(T0 + 3, [&](const PlayerRecord& r) {
        ++seen;
        if (r.appTag == "t") {
            EXPECT_EQ(r, *p);
        }
    });
    EXPECT_EQ(seen, 3);
}

TEST_P(StoreContractTest, RecentScoresKeepOnlyWhatCanStillBeTheSevenDayBest) {
    std::unique_ptr<Store> store = open();
    store->postScore("t", "a", 50, T0);
    store->postScore("t", "a", 40, T0 + 1000);
    store->postScore("t", "a", 40, T0 + 2000);  // equal: both stay, the earlier counts first
    PlayerRecord p = store->postScore("t", "a", 45, T0 + 3000);  // outranks both 40s
    EXPECT_EQ(values(p.recent), (std::vector<std::int64_t>{50, 45}));
    // Seven days after the 50 it has gone; the all-time best stays.
    p = store->postScore("t", "a", 1, T0 + SEVEN_DAYS_MS);
    EXPECT_EQ(values(p.recent), (std::vector<std::int64_t>{45, 1}));
    EXPECT_EQ(p.best->value, 50);
    // Reads leave out what has fallen out of the window since.
    std::optional<PlayerRecord> later = store->player("t", "a", T0 + 3000 + SEVEN_DAYS_MS);
    EXPECT_EQ(values(later->recent), (std::vector<std::int64_t>{1}));
    // Sequence numbers grow with every score.
    EXPECT_LT(p.recent[0].seq, p.recent[1].seq);
}

TEST_P(StoreContractTest, RepeatedScoresKeepTwoRowsPerValue) {
    std::unique_ptr<Store> store = open();
    store->postScore("t", "a", 50, T0);
    // The same 40 again and again, then a falling 30 again and again.
    const int repeats = 80;
    PlayerRecord p;
    for (int i = 0; i < 2 * repeats; ++i) {
        p = store->postScore("t", "a", i < repeats ? 40 : 30, T0 + 1000 + i * 1000);
    }
    const rankserver::TimeMs last40 = T0 + repeats * 1000;
    const rankserver::TimeMs first30 = last40 + 1000;
    const rankserver::TimeMs last30 = T0 + 2 * repeats * 1000;
    EXPECT_EQ(values(p.recent), (std::vector<std::int64_t>{50, 40, 40, 30, 30}));
    ASSERT_EQ(p.recent.size(), 5u);
    EXPECT_EQ(p.recent[1].at, T0 + 1000) << "the first 40 still counts first";
    EXPECT_EQ(p.recent[2].at, last40) << "the latest 40 counts longest";
    EXPECT_EQ(p.recent[3].at, first30);
    EXPECT_EQ(p.recent[4].at, last30);
    // As the earlier ones leave the window, the latest of each value stays to the end.
    auto at = [&](rankserver::TimeMs now) { return values(store->player("t", "a", now)->recent); };
    EXPECT_EQ(at(T0 + 1000 + SEVEN_DAYS_MS), (std::vector<std::int64_t>{40, 30, 30}));
    EXPECT_EQ(at(last40 + SEVEN_DAYS_MS - 1), (std::vector<std::int64_t>{40, 30, 30}));
    EXPECT_EQ(at(last40 + SEVEN_DAYS_MS), (std::vector<std::int64_t>{30, 30}));
    EXPECT_EQ(at(first30 + SEVEN_DAYS_MS), (std::vector<std::int64_t>{30}));
    EXPECT_EQ(at(last30 + SEVEN_DAYS_MS), (std::vector<std::int64_t>{}));
    // What a rebuild reads holds no more than the player's answer does.
    std::size_t rows = 0;
    store->forEachPlayer(T0, [&](const PlayerRecord& r) { rows += r.recent.size(); });
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(store->setName("t", "a", "n").recent.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContractTest, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             return param.param;
                         });

class PostgresStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PostgresInstance::available()) GTEST_SKIP() << "PostgreSQL is not installed";
        uri = postgres().createDatabase();
    }
    std::string uri;
};

TEST_F(PostgresStoreTest, TwoServersWritingOnePlayerLoseNothing) {
    PostgresStore a(uri), b(uri);
    constexpr int kEach = 60;
    auto writer = [](PostgresStore& s, int offset) {
        for (int i = 0; i < kEach; ++i) s.postScore("t", "p", offset + 2 * i, T0 + i);
    };
    std::thread ta(writer, std::ref(a), 0);
    std::thread tb(writer, std::ref(b), 1);
    ta.join();
    tb.join();
    std::optional<PlayerRecord> p = a.player("t", "p", T0 + kEach);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->best->value, 2 * (kEach - 1) + 1);  // the highest of either writer
    // Recent scores never rise from one to the next, whatever the interleaving.
    for (size_t i = 1; i < p->recent.size(); ++i)
        EXPECT_GE(p->recent[i - 1].value, p->recent[i].value);
}

TEST_F(PostgresStoreTest, ADatabaseFromANewerServerIsRefused) {
    { PostgresStore(uri).postScore("t", "a", 5, T0); }
    PGconn* c = PQconnectdb(uri.c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK);
    PQclear(PQexec(c, "UPDATE schema_version SET version = 99"));
    PQfinish(c);
    try {
        PostgresStore newer(uri);
        FAIL() << "a newer schema was opened";
    } catch (const rankserver::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("schema version 99"), std::string::npos) << e.what();
    }
}

TEST_F(PostgresStoreTest, ADatabaseThatGoesAwayGivesUnavailableThenComesBack) {
    PostgresStore store(uri);
    store.postScore("t", "a", 5, T0);
    postgres().stop();
    EXPECT_THROW(store.postScore("t", "a", 9, T0 + 1), rankserver::StoreUnavailable);
    EXPECT_THROW(store.player("t", "a", T0), rankserver::StoreUnavailable);
    postgres().start();
    // The same store object reconnects: nothing of the refused write, the earlier one kept.
    std::optional<PlayerRecord> p = store.player("t", "a", T0 + 2);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->best->value, 5);
    EXPECT_EQ(store.postScore("t", "a", 9, T0 + 3).best->value, 9);
}

}  // namespace
