// The SQLite store: its schema version, what it keeps of a player across reopening, the
// recent-score rule, and a file from a newer server refused without a change.
#include "RankTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ranktest;
using rankserver::PlayerRecord;
using rankserver::ScoreRecord;
using rankserver::SEVEN_DAYS_MS;
using rankserver::SqliteStore;

namespace {

const rankserver::TimeMs T0 = 1'700'000'000'000;

std::vector<std::int64_t> values(const std::vector<ScoreRecord>& scores) {
    std::vector<std::int64_t> v;
    for (const auto& s : scores) v.push_back(s.value);
    return v;
}

TEST(SqliteStoreTest, KeepsNameWordsBestAndRecentAcrossReopening) {
    ScratchDir dir;
    std::string file = dir.file("rank.sqlite3");
    {
        SqliteStore store(file);
        EXPECT_EQ(store.schemaVersion(), SqliteStore::SCHEMA_VERSION);
        EXPECT_FALSE(store.player("t", "a", T0));
        PlayerRecord p = store.setName("t", "a", "Ann");
        EXPECT_EQ(p.name, "Ann");
        EXPECT_FALSE(p.words);
        EXPECT_FALSE(p.best);
        store.setWords("t", "a", "hi");
        store.postScore("t", "a", 10, T0);
        store.postScore("t", "a", 30, T0 + 1);
        p = store.postScore("t", "a", 20, T0 + 2);
        EXPECT_EQ(values(p.recent), (std::vector<std::int64_t>{30, 20}));
        ASSERT_TRUE(p.best);
        EXPECT_EQ(p.best->value, 30);
        EXPECT_EQ(p.best->at, T0 + 1);
        // Same name in another tag is another player.
        store.postScore("u", "a", 99, T0);
    }
    SqliteStore store(file);
    EXPECT_EQ(store.integrityCheck(), "ok");
    std::optional<PlayerRecord> p = store.player("t", "a", T0 + 3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Ann");
    EXPECT_EQ(p->words, "hi");
    EXPECT_EQ(p->best->value, 30);
    EXPECT_EQ(values(p->recent), (std::vector<std::int64_t>{30, 20}));
    int seen = 0;
    store.forEachPlayer(T0 + 3, [&](const PlayerRecord& r) {
        ++seen;
        if (r.appTag == "t") {
            EXPECT_EQ(r, *p);
        } else {
            EXPECT_EQ(r.best->value, 99);
        }
    });
    EXPECT_EQ(seen, 2);
}

TEST(SqliteStoreTest, RecentScoresKeepOnlyWhatCanStillBeTheSevenDayBest) {
    ScratchDir dir;
    SqliteStore store(dir.file("rank.sqlite3"));
    store.postScore("t", "a", 50, T0);
    store.postScore("t", "a", 40, T0 + 1000);
    store.postScore("t", "a", 40, T0 + 2000);  // equal: both stay, the earlier counts first
    PlayerRecord p = store.postScore("t", "a", 45, T0 + 3000);  // outranks both 40s
    EXPECT_EQ(values(p.recent), (std::vector<std::int64_t>{50, 45}));
    // Seven days after the 50 it has gone; the all-time best stays.
    p = store.postScore("t", "a", 1, T0 + SEVEN_DAYS_MS);
    EXPECT_EQ(values(p.recent), (std::vector<std::int64_t>{45, 1}));
    EXPECT_EQ(p.best->value, 50);
    // Reads leave out what has fallen out of the window since.
    std::optional<PlayerRecord> later = store.player("t", "a", T0 + 3000 + SEVEN_DAYS_MS);
    EXPECT_EQ(values(later->recent), (std::vector<std::int64_t>{1}));
    // Sequence numbers grow with every score.
    EXPECT_LT(p.recent[0].seq, p.recent[1].seq);
}

TEST(SqliteStoreTest, AFileFromANewerServerIsRefusedUnchanged) {
    ScratchDir dir;
    std::string file = dir.file("rank.sqlite3");
    { SqliteStore(file).postScore("t", "a", 5, T0); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string before = readFile(file);
    try {
        SqliteStore newer(file);
        FAIL() << "a newer schema was opened";
    } catch (const rankserver::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("schema version 99"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(file), before);
}

TEST(SqliteStoreTest, AFileThatIsNoStoreIsRefused) {
    ScratchDir dir;
    std::string file = dir.file("rank.sqlite3");
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::string junk(4096, 'x');
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    EXPECT_THROW(SqliteStore store(file), rankserver::StoreError);
}

}  // namespace
