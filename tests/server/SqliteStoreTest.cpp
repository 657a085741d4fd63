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
