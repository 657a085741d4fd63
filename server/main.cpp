// build/rank-server: the rank service on SQLite or PostgreSQL, ranks in memory or in Redis.
// `--help` lists the options.
#include "server/AccessLog.h"
#include "server/Deployment.h"
#include "server/HttpServer.h"
#include "server/Metrics.h"
#include "server/OperatorTools.h"
#include "server/RankService.h"
#include "server/RemovalFollower.h"
#include "server/ServerOptions.h"
#include "server/StreamRankIndex.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    using namespace rankserver;
    if (argc > 1 && OperatorTools::isCommand(argv[1])) {
        return OperatorTools::run(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                  std::cerr);
    }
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
        Deployment d = Deployment::open(*options);
        SystemClock clock;
        Metrics metrics;
        RankService service(*d.store, *d.index, clock, options->limits, &metrics);
        service.load();
        // A removal from another process reaches a shared index there; an own index follows
        // the store's notes.
        std::unique_ptr<RemovalFollower> removals;
        if (options->rank == "memory" || options->streamRank()) {
            removals = std::make_unique<RemovalFollower>(*d.store, *d.index);
        }
        // Writes of a server that stopped before passing them on reach the others this way.
        if (auto* stream = dynamic_cast<StreamRankIndex*>(d.index.get())) stream->startSweeping();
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
