// The engine's asynchronous HTTP client: POST with form fields over plain HTTP, on libcurl's
// multi interface, on the engine's one thread. A request ends in exactly one completion:
// an answer (status and body, whatever the status) or a failure (libcurl's error code). The
// completion runs under the director's guard, like every other callback.
//
// Connections are kept and reused between requests to the same server; several requests may
// be in flight at once, each with its own completion.
//
// When completions are delivered depends on the platform's driver (see Delivery): the window
// polls once a frame and never waits on the network; the headless runner makes each
// completion a clock event at the request's own start instant, so that a run against the
// same server gives the same trace at any frame rate.
#pragma once

#include "engine/net/FormEncoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct HttpRequest {
    std::string url;             // "http://host:port/path"; other schemes fail (code 1)
    FormFields fields;           // the form, sent in this order, percent-encoded
    double timeoutSeconds = 15;  // the whole exchange, connecting included; then it fails
};

struct HttpResult {
    bool completed = false;  // an answer arrived (any status); false: the request failed
    long status = 0;         // the answer's HTTP status
    std::string body;        // the answer's body
    int errorCode = 0;       // a failure's libcurl code: 7 no listener, 28 time limit, 18 or 56
                             // connection lost mid-answer, 23 body over kMaxBodyBytes, ...
    std::string errorText;   // a failure's description, for log lines
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpResult& result)>;
    using RequestId = uint64_t;

    enum class Delivery {
        // Each poll() delivers what has finished since the last one (the window's frame loop
        // polls once a frame, without waiting).
        AsTheyArrive,
        // Every request completes in a clock event at the simulated instant it was started,
        // right after the callback that started it; that event waits in wall time for the
        // answer, at most the request's time limit (the headless runner).
        AtStartInstant,
    };

    // An answer body larger than this fails the request (code 23) instead of filling memory.
    static constexpr size_t kMaxBodyBytes = size_t{8} << 20;

    static HttpClient& get();

    // Starts a request and returns at once; `done` runs later, never inside post().
    // Ids count from 1 in the order requests are made.
    RequestId post(const HttpRequest& request, Completion done);
    // Moves every transfer on, waiting at most `waitMs` for network activity, and (with
    // AsTheyArrive) delivers the completions of the requests that have finished, oldest first.
    void poll(int waitMs = 0);

    void setDelivery(Delivery delivery);
    Delivery delivery() const;
    // Requests started and not yet delivered.
    size_t inFlight() const;
    // Drops every request without delivering it, returns to AsTheyArrive and counts ids from
    // 1 again (tests, and a fresh start after the director's reset).
    void reset();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    ~HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
