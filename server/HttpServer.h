// The rank server's HTTP front (Boost.Beast over Asio): HTTP/1.1 with keep-alive and
// TCP_NODELAY, limits on header and body size, a read time limit so that a slow client
// cannot hold a connection, a pool of worker threads, and a graceful stop that answers the
// requests already received, closes idle connections and then returns.
#pragma once

#include "server/AccessLog.h"
#include "server/RankService.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rankserver {

struct HttpSettings {
    // Address to listen on; port 0 asks for any free port.
    std::string host = "0.0.0.0";
    int port = 9080;
    // Worker threads answering requests.
    int workers = 4;
    // The longest request head (request line and header fields), in bytes.
    std::size_t headerLimit = 8 * 1024;
    // The longest request body, in bytes.
    std::size_t bodyLimit = 8 * 1024;
    // A request must arrive whole within this many seconds of its first byte being awaited.
    double readTimeoutS = 10.0;
    // Open connections at most; more are closed at once.
    std::size_t maxConnections = 4096;
    // Web pages (origins) that may call the service from a browser; none by default.
    std::vector<std::string> allowedOrigins;
};

class HttpServer {
public:
    // Binds at once (throws std::runtime_error naming the address when it cannot listen).
    HttpServer(const HttpSettings& settings, RankService& service, AccessLog& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // The port bound.
    int port() const;
    // Serves until stop() (or SIGTERM/SIGINT when `handleSignals`), then returns.
    void run(bool handleSignals);
    // Begins the graceful stop; safe from any thread.
    void stop();

    // The Asio state, shared with the connections.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rankserver
