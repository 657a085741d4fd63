// The rank server's HTTP front (Boost.Beast over Asio): HTTP/1.1 with keep-alive and
// TCP_NODELAY, limits on header and body size, a read time limit so that a slow client
// cannot hold a connection, caps on connections in all and per client address, one event
// loop per thread with the store and index work handed to a bounded pool of backend threads,
// an optional admin listener for metrics, and a graceful stop that answers the requests
// already received, closes idle connections and then returns.
#pragma once

#include "server/AccessLog.h"
#include "server/Metrics.h"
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
    // Event loops (one thread each) reading requests and writing answers.
    int workers = 4;
    // Threads running store and index work that may block.
    int backendThreads = 4;
    // Requests that may wait for a backend thread; beyond them the answer is 503 at once.
    std::size_t backendQueue = 256;
    // The longest request head (request line and header fields), in bytes.
    std::size_t headerLimit = 8 * 1024;
    // The longest request body, in bytes.
    std::size_t bodyLimit = 8 * 1024;
    // A request must arrive whole within this many seconds of its first byte being awaited.
    double readTimeoutS = 10.0;
    // Open connections at most; past it the connection idle longest is closed for a new one,
    // and a new one is closed at once when none is idle.
    std::size_t maxConnections = 4096;
    // Open connections from one client address at most; more are closed at once.
    std::size_t maxPerAddress = 256;
    // The admin listener answering GET /metrics; off while adminPort is below 0 (0 picks a
    // free port).
    std::string adminHost = "127.0.0.1";
    int adminPort = -1;
    // Web pages (origins) that may call the service from a browser; none by default.
    std::vector<std::string> allowedOrigins;
};

class HttpServer {
public:
    // Binds at once (throws std::runtime_error naming the address when it cannot listen).
    // `metrics`: the registry the admin listener shows (the server's own when none).
    HttpServer(const HttpSettings& settings, RankService& service, AccessLog& log,
               Metrics* metrics = nullptr);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // The port bound.
    int port() const;
    // The admin listener's port (-1 when it is off).
    int adminPort() const;
    // Serves until stop() (or SIGTERM/SIGINT when `handleSignals`; SIGHUP then reopens the
    // access log), then returns.
    void run(bool handleSignals);
    // Begins the graceful stop; safe from any thread.
    void stop();

    // The Asio state, shared with the connections.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rankserver
