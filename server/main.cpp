// build/rank-server: the rank service on SQLite or PostgreSQL, ranks in memory or in Redis.
// `--help` lists the options.
#include "server/AccessLog.h"
#include "server/HttpServer.h"
#include "server/MemoryRankIndex.h"
#include "server/Metrics.h"
#include "server/PostgresStore.h"
#include "server/RankService.h"
#include "server/RedisRankIndex.h"
#include "server/ServerOptions.h"
#include "server/SqliteStore.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    using namespace rankserver;
    std::string error;
    std::optional<ServerOptions> options =
        ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "rank-server: " << error << "\n" << ServerOptions::usage();
        return 2;
    }
    if (options->help) {
        std::cout << ServerOptions::usage();
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Every connection is a descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    try {
        std::unique_ptr<Store> store;
        TableRanks* tables = nullptr;
        if (options->store.rfind("postgres", 0) == 0) {
            auto pg = std::make_unique<PostgresStore>(
                options->store,
                static_cast<std::size_t>(options->poolSize > 0 ? options->poolSize
                                                               : options->http.workers));
            tables = pg.get();
            store = std::move(pg);
        } else {
            std::string file;
            if (options->store.empty()) {
                std::filesystem::create_directories(options->dataDir);
                file = (std::filesystem::path(options->dataDir) / "rank.sqlite3").string();
            } else {
                file = options->store.substr(std::string("sqlite:").size());
            }
            store = std::make_unique<SqliteStore>(file);
        }
        std::unique_ptr<RankIndex> index;
        if (options->rank == "memory") {
            index = std::make_unique<MemoryRankIndex>();
        } else {
            // Every call to the index runs on a backend thread: keep a connection for each.
            index = std::make_unique<RedisRankIndex>(
                options->rank, *store, tables,
                static_cast<std::size_t>(options->http.backendThreads));
        }
        SystemClock clock;
        Metrics metrics;
        RankService service(*store, *index, clock, options->limits, &metrics);
        service.load();
        AccessLog log(options->accessLog == "none" ? "" : options->accessLog);
        HttpServer server(options->http, service, log, &metrics);
        std::cout << "rank-server listening on " << options->http.host << ":" << server.port()
                  << std::endl;
        if (server.adminPort() >= 0) {
            std::cout << "rank-server admin on " << options->http.adminHost << ":"
                      << server.adminPort() << std::endl;
        }
        server.run(true);
        std::cout << "rank-server stopped" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "rank-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
