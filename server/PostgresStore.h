// The store in PostgreSQL, shared by every rank-server process of a deployment: a pool of
// connections, each with the statements prepared once; a schema version with migrations run
// at start under an advisory lock (so that servers starting together migrate once); every
// write one transaction, committed (and so durable) before the call returns. A player's row
// is locked by the write that changes it, so two servers writing one player never interleave.
//
// A server that cannot reach the database throws StoreUnavailable; the connections are made
// again on the next call, so the store comes back by itself once the database does.
#pragma once

#include "server/RankIndex.h"
#include "server/Store.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rankserver {

// How long the store waits for the database before it gives up on a call (StoreUnavailable,
// answered 503): every call ends within these, whatever the database or the network does.
struct PostgresTimeouts {
    // Making a connection, in seconds (libpq counts whole seconds, at least 2).
    int connectS = 5;
    // One statement, in milliseconds: the database cancels it past this, and the store stops
    // waiting for an answer a second after.
    int statementMs = 10000;
    // Waiting for a connection of the pool while all are in use, in milliseconds.
    int poolWaitMs = 2000;
};

class PostgresStore final : public Store, public TableRanks {
public:
    // The schema version this server writes.
    static constexpr int SCHEMA_VERSION = 4;

    // `conninfo`: a libpq connection string or postgres:// URI. Connects `poolSize`
    // connections lazily (one at once, to check the database and migrate it).
    explicit PostgresStore(std::string conninfo, std::size_t poolSize = 4,
                           PostgresTimeouts timeouts = {});
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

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
    void forEachChangedBetween(int fromMsAgo, int toMsAgo, TimeMs now, const WantedRevision& wanted,
                               const std::function<void(const PlayerRecord&)>& visit) override;
    std::size_t importRecords(const std::function<bool(PlayerRecord&)>& next) override;
    bool removePlayer(const std::string& appTag, const std::string& imei) override;
    std::vector<RemovedPlayer> removedSince(std::int64_t after) override;
    std::int64_t lastRemoval() override;

    Standing standingFromTables(Board board, const std::string& appTag, const std::string& imei,
                                TimeMs now) override;
    std::vector<RankedEntry> topFromTables(Board board, const std::string& appTag,
                                           std::size_t count, TimeMs now) override;

    class Connection;

private:
    class Lease;
    friend class Lease;
    // A connection for one call, made or made again when needed.
    Lease lease();
    void giveBack(std::unique_ptr<Connection> c);
    void migrate(Connection& c);

    std::string conninfo_;
    std::size_t poolSize_;
    PostgresTimeouts timeouts_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;  // connections made and not closed, idle or leased
};

}  // namespace rankserver
