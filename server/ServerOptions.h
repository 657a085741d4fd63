// The rank server's command line.
#pragma once

#include "server/HttpServer.h"
#include "server/PostgresStore.h"
#include "server/RankService.h"
#include "server/RedisRankIndex.h"

#include <optional>
#include <string>
#include <vector>

namespace rankserver {

struct ServerOptions {
    HttpSettings http;
    ServiceLimits limits;
    // The folder holding the store's file; created when missing.
    std::string dataDir = "var/rank";
    // The store: "sqlite:PATH", or a postgres:// (postgresql://) URI; empty: SQLite in dataDir.
    std::string store;
    // The rank index: "memory" (this process's own), a redis:// URI shared by servers, or
    // stream+redis://: each server's own index following the changes in Redis.
    std::string rank = "memory";
    // The changes the Redis stream keeps (stream+redis:// only).
    std::size_t streamLength = 100000;
    // Connections to PostgreSQL (default: the worker count).
    int poolSize = 0;
    PostgresTimeouts postgresTimeouts;
    RedisTimeouts redisTimeouts;
    // Where access-log lines go: a file, "-" for standard error, "none" for nowhere.
    std::string accessLog = "-";
    bool help = false;

    bool streamRank() const { return rank.rfind("stream+redis://", 0) == 0; }

    // The options of `args` (without the program name), or nothing with `error` set.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args,
                                              std::string& error);
    static std::string usage();
};

}  // namespace rankserver
