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
    // The rank index: "memory" (this process's own) or a redis:// URI shared by servers.
    std::string rank = "memory";
    // Connections to PostgreSQL (default: the worker count).
    int poolSize = 0;
    PostgresTimeouts postgresTimeouts;
    RedisTimeouts redisTimeouts;
    // Where access-log lines go: a file, "-" for standard error, "none" for nowhere.
    std::string accessLog = "-";
    bool help = false;

    // The options of `args` (without the program name), or nothing with `error` set.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args,
                                              std::string& error);
    static std::string usage();
};

}  // namespace rankserver
