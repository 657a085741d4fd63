// The store in one SQLite file: WAL journal with synchronous FULL, so that a write that has
// returned survives kill -9 and power loss; a schema version with migrations run at opening;
// every statement prepared once with bound parameters. Writes that arrive while a commit waits
// for the disk are committed together in the next transaction, each in a savepoint of its own,
// so one flush serves many writers and a failing write leaves the others of its group alone.
#pragma once

#include "server/Store.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rankserver {

class SqliteStore final : public Store {
public:
    // The schema version this server writes.
    static constexpr int SCHEMA_VERSION = 2;

    // One player for importPlayers: a name, words and a single score posted at `at`.
    struct Imported {
        std::string appTag, imei, name, words;
        std::int64_t value = 0;
        TimeMs at = 0;
    };

    // Opens (creating when missing) the file at `path` and brings its schema up to date.
    // Throws StoreError when the file is not a store or comes from a newer server.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int schemaVersion() override;
    PlayerRecord setName(const std::string& appTag, const std::string& imei,
                         const std::string& name) override;
    PlayerRecord setWords(const std::string& appTag, const std::string& imei,
                          const std::string& words) override;
    PlayerRecord postScore(const std::string& appTag, const std::string& imei, std::int64_t value,
                           TimeMs at) override;
    PlayerRecord setAll(const std::string& appTag, const std::string& imei, const std::string& name,
                        const std::string& words, std::int64_t value, TimeMs at) override;
    std::optional<PlayerRecord> player(const std::string& appTag, const std::string& imei,
                                       TimeMs now) override;
    void forEachPlayer(TimeMs now, const std::function<void(const PlayerRecord&)>& visit) override;

    std::size_t importRecords(const std::function<bool(PlayerRecord&)>& next) override;
    bool removePlayer(const std::string& appTag, const std::string& imei) override;
    std::vector<RemovedPlayer> removedSince(std::int64_t after) override;
    std::int64_t lastRemoval() override;

    // Adds many new players in one transaction (for filling a benchmark's store quickly).
    void importPlayers(const std::vector<Imported>& players);

    // The result of PRAGMA integrity_check ("ok" for a sound file).
    std::string integrityCheck();

private:
    class Statement;
    class Transaction;
    struct PendingWrite;

    // Runs `write` inside a transaction shared with the writes waiting beside it and returns
    // its result once that transaction is durable; throws what `write` threw, or StoreError
    // when the commit failed (then nothing of it stays).
    PlayerRecord committed(const std::function<PlayerRecord()>& write);
    void runGroup(const std::vector<PendingWrite*>& group);

    void exec(const char* sql);
    void migrate();
    std::int64_t playerId(const std::string& appTag, const std::string& imei);
    PlayerRecord load(std::int64_t id, TimeMs now, bool allRecent);
    void storeScore(std::int64_t id, std::int64_t value, TimeMs at);
    [[noreturn]] void fail(const char* what);
    sqlite3_stmt* prepare(const char* sql);
    // A statement prepared at its first use, kept in `slot`.
    sqlite3_stmt* prepareOnce(const char* sql, sqlite3_stmt*& slot);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    // The writes waiting for the next group, and whether a group is being committed.
    std::mutex queueMutex_;
    std::condition_variable groupDone_;
    std::vector<PendingWrite*> pending_;
    bool committing_ = false;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* insertPlayer_ = nullptr;
    sqlite3_stmt* findPlayer_ = nullptr;
    sqlite3_stmt* readPlayer_ = nullptr;
    sqlite3_stmt* readScores_ = nullptr;
    sqlite3_stmt* setName_ = nullptr;
    sqlite3_stmt* setWords_ = nullptr;
    sqlite3_stmt* dropScores_ = nullptr;
    sqlite3_stmt* dropRepeats_ = nullptr;
    sqlite3_stmt* insertScore_ = nullptr;
    sqlite3_stmt* setBest_ = nullptr;
    sqlite3_stmt* deleteScores_ = nullptr;
    sqlite3_stmt* deletePlayer_ = nullptr;
    sqlite3_stmt* noteRemoval_ = nullptr;
    sqlite3_stmt* readRemovals_ = nullptr;
};

}  // namespace rankserver
