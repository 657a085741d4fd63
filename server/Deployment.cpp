/*
 * Builds the server's storage from its options: first the store that keeps the data, then the rank
 * index. The order matters because both Redis-backed indexes are constructed from the store and
 * from the tables pointer, which is set only for PostgreSQL.
 */
#include "server/Deployment.h"

#include "server/MemoryRankIndex.h"
#include "server/PostgresStore.h"
#include "server/RedisRankIndex.h"
#include "server/SqliteStore.h"
#include "server/StreamRankIndex.h"

#include <filesystem>

namespace rankserver {

Deployment Deployment::open(const ServerOptions& options) {
    Deployment d;
    if (options.store.rfind("postgres", 0) == 0) {
        auto pg = std::make_unique<PostgresStore>(
            options.store,
            static_cast<std::size_t>(options.poolSize > 0 ? options.poolSize
                                                          : options.http.workers),
            options.postgresTimeouts);
        // Taken before the move on the next line, which leaves pg null; both members then refer to
        // the same object.
        d.tables = pg.get();
        d.store = std::move(pg);
    } else {
        std::string file;
        // With no store named, the database goes into the data directory, created if needed:
        // "data" gives "data/rank.sqlite3".
        if (options.store.empty()) {
            std::filesystem::create_directories(options.dataDir);
            file = (std::filesystem::path(options.dataDir) / "rank.sqlite3").string();
        } else {
            // Cuts seven characters, so "sqlite:rank.db" opens "rank.db".
            file = options.store.substr(std::string("sqlite:").size());
        }
        d.store = std::make_unique<SqliteStore>(file);
    }
    if (options.rank == "memory") {
        d.index = std::make_unique<MemoryRankIndex>();
    } else if (options.streamRank()) {
        // Checked with the options: the changes' store of record is PostgreSQL.
        if (!d.tables) throw StoreError("--rank stream+redis:// needs a postgres:// store");
        d.index = std::make_unique<StreamRankIndex>(
            options.rank.substr(std::string("stream+").size()), *d.store, *d.tables,
            options.redisTimeouts, options.streamLength);
    } else {
        // Every call to the index runs on a backend thread: keep a connection for each.
        d.index = std::make_unique<RedisRankIndex>(
            options.rank, *d.store, d.tables, static_cast<std::size_t>(options.http.backendThreads),
            options.redisTimeouts);
    }
    return d;
}

}  // namespace rankserver
