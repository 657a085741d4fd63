/*
 * Turns a backend's name into a store and a rank index for the rank server tests. The constructor
 * settles where the data lives: a new database for a postgres name, a file path otherwise, and a
 * restarted Redis for a redis name. openStore() comes before openIndex(), which takes the store,
 * and serverOptions() names the same place to a server process. The Redis instance is shared, so
 * constructing another redis backend restarts it under the earlier one.
 */
#include "Backends.h"

#include "PostgresInstance.h"

#include "server/MemoryRankIndex.h"
#include "server/PostgresStore.h"
#include "server/RedisRankIndex.h"
#include "server/SqliteStore.h"

namespace ranktest {

const std::vector<std::string>& backendNames() {
    static const std::vector<std::string> names{"sqlite_memory", "sqlite_redis", "postgres_memory",
                                                "postgres_redis"};
    return names;
}

PostgresInstance& sharedPostgres() {
    static PostgresInstance instance;
    return instance;
}

RedisInstance& sharedRedis() {
    static RedisInstance instance;
    return instance;
}

bool Backend::available(const std::string& name) {
    bool pg = name.rfind("postgres", 0) == 0;
    bool redis = name.find("redis") != std::string::npos;
    return (!pg || PostgresInstance::available()) && (!redis || RedisInstance::available());
}

Backend::Backend(std::string name, const std::string& dataDir)
    : name_(std::move(name)), sqliteFile_(dataDir + "/rank.sqlite3") {
    if (postgres()) postgresUri_ = sharedPostgres().createDatabase();
    if (redis()) sharedRedis().restartEmpty();
}

std::unique_ptr<rankserver::Store> Backend::openStore() const {
    if (postgres()) return std::make_unique<rankserver::PostgresStore>(postgresUri_);
    return std::make_unique<rankserver::SqliteStore>(sqliteFile_);
}

std::unique_ptr<rankserver::RankIndex> Backend::openIndex(rankserver::Store& store) const {
    if (!redis()) return std::make_unique<rankserver::MemoryRankIndex>();
    // The cast gives null for a store that is not a TableRanks, and the index is then built with
    // that null.
    return std::make_unique<rankserver::RedisRankIndex>(
        sharedRedis().uri(), store, dynamic_cast<rankserver::TableRanks*>(&store));
}

std::vector<std::string> Backend::serverOptions() const {
    std::vector<std::string> o{"--store", postgres() ? postgresUri_ : "sqlite:" + sqliteFile_};
    if (redis()) {
        o.push_back("--rank");
        o.push_back(sharedRedis().uri());
    }
    return o;
}

}  // namespace ranktest
