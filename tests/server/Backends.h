// The four ways a rank server can keep its players and ranks: SQLite or PostgreSQL as the
// store, its own memory or Redis as the rank index. Tests run the same cases on each; the
// PostgreSQL and Redis servers are throw-away ones, one of each per test program.
#pragma once

#include "server/RankIndex.h"
#include "server/Store.h"

#include <memory>
#include <string>
#include <vector>

namespace ranktest {

class PostgresInstance;
class RedisInstance;

// "sqlite_memory", "sqlite_redis", "postgres_memory", "postgres_redis".
const std::vector<std::string>& backendNames();

PostgresInstance& sharedPostgres();
RedisInstance& sharedRedis();

class Backend {
public:
    // Whether this machine can run it (PostgreSQL and Redis installed).
    static bool available(const std::string& name);

    // A fresh place for the store: a file in `dataDir`, or a new database.
    Backend(std::string name, const std::string& dataDir);

    // The store and index as a server (re)started on this place has them.
    std::unique_ptr<rankserver::Store> openStore() const;
    std::unique_ptr<rankserver::RankIndex> openIndex(rankserver::Store& store) const;
    // The rank-server command line options for this place.
    std::vector<std::string> serverOptions() const;

    const std::string& name() const { return name_; }
    bool postgres() const { return name_.rfind("postgres", 0) == 0; }
    bool redis() const { return name_.find("redis") != std::string::npos; }

private:
    std::string name_;
    std::string sqliteFile_;
    std::string postgresUri_;
};

}  // namespace ranktest
