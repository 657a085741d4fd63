// The SQLite store's own cases: a file from a newer server refused without a change, a file
// that is no store, and a file another process holds. What every store keeps is in
// StoreContractTest.
#include "RankTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ranktest;
using rankserver::SqliteStore;

namespace {

const rankserver::TimeMs T0 = 1'700'000'000'000;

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

// Another process holding the file's write lock past the busy wait (an operator's import into
// the file of a running server): the write is unavailable for now, answered 503, not a fault.
TEST(SqliteStoreTest, AWriteLockHeldElsewhereMakesTheStoreUnavailable) {
    ScratchDir dir;
    std::string file = dir.file("rank.sqlite3");
    SqliteStore store(file);
    store.postScore("t", "a", 5, T0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(store.postScore("t", "a", 9, T0 + 1), rankserver::StoreUnavailable);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(store.postScore("t", "a", 9, T0 + 1).best->value, 9);
}

}  // namespace

namespace {

// Writes from many threads at once share commits: each caller still gets its own player's
// state back, a write that fails (refused here by a trigger) throws and leaves nothing, and the
// writes committed beside it stay.
TEST(SqliteStoreTest, WritesCommittedTogetherKeepTheirOwnResultsAndFailures) {
    ScratchDir dir;
    std::string file = dir.file("rank.sqlite3");
    { SqliteStore(file).postScore("t", "seed", 1, T0); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE OF name ON players "
                           "WHEN NEW.name = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    SqliteStore store(file);
    const int threads = 8;
    const int writes = 40;
    std::vector<std::string> faults(threads);
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k) {
        pool.emplace_back([&, k] {
            std::string imei = "p" + std::to_string(k);
            for (int i = 0; i < writes; ++i) {
                bool refused = i % 5 == 4;
                std::string name = refused ? "bad" : imei + "_" + std::to_string(i);
                try {
                    rankserver::PlayerRecord r = store.setName("t", imei, name);
                    if (refused) faults[k] += "a refused write was stored; ";
                    if (r.imei != imei || r.name != name) {
                        faults[k] +=
                            "got " + r.imei + "/" + r.name.value_or("-") + " for " + name + "; ";
                    }
                    r = store.postScore("t", imei, i, T0 + i);
                    if (r.imei != imei || !r.best || r.best->value != i) {
                        faults[k] += "wrong score record for " + name + "; ";
                    }
                } catch (const rankserver::StoreError&) {
                    if (!refused) faults[k] += "write " + name + " failed; ";
                }
            }
        });
    }
    for (auto& t : pool) t.join();
    for (int k = 0; k < threads; ++k) {
        EXPECT_EQ(faults[k], "") << "thread " << k;
        std::string imei = "p" + std::to_string(k);
        auto p = store.player("t", imei, T0 + writes);
        ASSERT_TRUE(p);
        // The last write (i = 39) was refused; the one before it stands.
        EXPECT_EQ(p->name, imei + "_38");
        ASSERT_TRUE(p->best);
        EXPECT_EQ(p->best->value, 38);
    }
    EXPECT_EQ(store.integrityCheck(), "ok");
}

}  // namespace
