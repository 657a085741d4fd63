/*
 * Serves form posts over HTTP on several event loops, plus an optional admin listener for the
 * metrics text. The first loop accepts a connection, checks the limits in admit() and hands a
 * Session to its loop, which from then on does all its socket work. A Session handles one request
 * at a time: read and check the head, read the body, let the service answer on the loop or on the
 * backend pool, write, then read again or close. The table of sessions and the connection counts
 * are shared under sessionsMutex. The constructor already listens, run() blocks, and stop() or a
 * signal drains the connections until run() returns.
 */
#include "server/HttpServer.h"

#include "config/RankProtocol.h"
#include "server/CorsPolicy.h"
#include "server/RequestHeadCheck.h"
#include "server/WorkerPool.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rankserver {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Named before Impl, whose table holds pointers to it, and defined after, since its methods use
// Impl's members.
class Session;

// Tells errors of Beast's HTTP parser from those of the socket by comparing categories;
// end_of_stream merely stands in as one member of the parser's category. onRead() answers the
// former and closes silently on the latter.
bool isHttpError(const beast::error_code& ec) {
    return ec.category() == beast::error_code(http::error::end_of_stream).category();
}

// The media type without parameters, in lower case.
std::string mediaType(std::string_view contentType) {
    std::string out;
    for (char c : contentType) {
        // Parameters are dropped and blanks skipped, so "Text/Plain ; charset=x" gives
        // "text/plain". Only ASCII letters are lowered, whatever the locale.
        if (c == ';') break;
        if (c == ' ' || c == '\t') continue;
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return out;
}

// A plain integer rather than a time_point, so that a session can keep it in an atomic which the
// accepting thread reads.
std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The counters of one event loop, found without a lock or an allocation: only that loop's
// thread uses them, and there are a few actions and statuses only.
struct LoopMetrics {
    // One entry for each pair of action and status seen on this loop; the counter belongs to the
    // Metrics registry, which must outlive the entry.
    struct Requests {
        std::string action;
        int status;
        Counter* counter;
    };
    // Latency is kept by action alone, so answers of differing status share one histogram.
    struct Latency {
        std::string action;
        Histogram* histogram;
    };
    std::vector<Requests> requests;
    std::vector<Latency> latency;
};

}  // namespace

// One event loop per worker thread, each with its own connections (no locking inside Asio,
// no hand-over of a connection between threads); the listening socket lives on the first
// and deals new connections round the loops. Work that may block goes to the backend pool
// and its answer comes back to the connection's loop.
struct HttpServer::Impl {
    using WorkGuard = net::executor_work_guard<net::io_context::executor_type>;

    // Members are initialised in the order of their declaration, not of this list: metrics needs
    // ownMetrics, and the acceptors and timers need loops[0], so those declarations must stay in
    // that order.
    Impl(const HttpSettings& s, RankService& svc, AccessLog& l, Metrics* m)
        : settings(s),
          cors(s.allowedOrigins),
          service(svc),
          log(l),
          ownMetrics(m ? nullptr : std::make_unique<Metrics>()),
          metrics(m ? *m : *ownMetrics),
          loops(makeLoops(s.workers)),
          loopMetrics(loops.size()),
          acceptor(*loops[0]),
          adminAcceptor(*loops[0]),
          flushTimer(*loops[0]),
          stopTimer(*loops[0]),
          acceptPause(*loops[0]),
          pool(static_cast<std::size_t>(std::max(1, s.backendThreads)), s.backendQueue) {
        // Without a guard, run() on a loop that has no connection yet would return at once and its
        // thread would end. finish() lets the guards go.
        for (auto& loop : loops) guards.emplace_back(loop->get_executor());
        // publicSessions is a plain integer changed from several threads, so the reading takes the
        // same lock as the writers.
        metrics.gauge("rank_open_connections", "Client connections open now.", [this] {
            std::lock_guard lock(sessionsMutex);
            return static_cast<double>(publicSessions);
        });
        metrics.gauge("rank_pool_queue_depth", "Requests waiting for a backend thread.",
                      [this] { return static_cast<double>(pool.queued()); });
        metrics.gauge("rank_pool_busy_threads", "Backend threads running a request.",
                      [this] { return static_cast<double>(pool.busy()); });
        const char* refusedHelp = "Connections closed at once, by reason.";
        refusedPerAddress = &metrics.counter("rank_connections_refused_total", refusedHelp,
                                             {{"reason", "per_address"}});
        refusedFull =
            &metrics.counter("rank_connections_refused_total", refusedHelp, {{"reason", "full"}});
        evicted = &metrics.counter("rank_connections_evicted_total",
                                   "Idle connections closed to make room for a new one.");
        poolFull = &metrics.counter("rank_pool_rejected_total",
                                    "Requests answered 503 because the backend pool was full.");
    }

    // The registry may outlive this server: its gauges stop reading from it.
    ~Impl() {
        metrics.gauge("rank_open_connections", "", nullptr);
        metrics.gauge("rank_pool_queue_depth", "", nullptr);
        metrics.gauge("rank_pool_busy_threads", "", nullptr);
    }

    static std::vector<std::unique_ptr<net::io_context>> makeLoops(int workers) {
        std::vector<std::unique_ptr<net::io_context>> v;
        // Zero or a negative number of workers still gives one loop, so loops[0] exists for the
        // acceptors and timers. The hint of 1 tells Asio that a single thread runs each loop.
        for (int i = 0; i < std::max(1, workers); ++i) {
            v.push_back(std::make_unique<net::io_context>(1));
        }
        return v;
    }

    void accept();
    void acceptAdmin();
    void admit(tcp::socket socket, std::size_t loop, bool admin);
    void waitSignal();
    void beginStop();
    void watchStop();
    void finish();
    void flushLoop();
    void countRequest(std::size_t loop, std::string_view action, int status,
                      std::chrono::microseconds took);

    HttpSettings settings;
    // Built once from the allowed origins; a later change to the caller's settings has no effect
    // on it.
    CorsPolicy cors;
    RankService& service;
    AccessLog& log;
    // Set when the caller passed no registry; metrics then refers to this one, so it must be
    // declared before it.
    std::unique_ptr<Metrics> ownMetrics;
    Metrics& metrics;
    // Before the loops, so that sessions whose handlers the loops still hold when they are
    // destroyed can take themselves out.
    std::mutex sessionsMutex;
    // Weak references: the table does not keep a session alive, its pending handlers do. The
    // session's destructor removes the entry, so a key does not outlast its object.
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    // Client connections (not the admin listener's), in all and per address.
    std::size_t publicSessions = 0;
    // An address whose last connection ends is erased, so the map does not grow with each address
    // ever seen.
    std::unordered_map<std::string, std::size_t> perAddress;
    std::vector<std::unique_ptr<net::io_context>> loops;
    // Indexed by loop and sized once in the constructor; each element is touched by its own loop's
    // thread, which is why no lock guards it.
    std::vector<LoopMetrics> loopMetrics;
    std::vector<WorkGuard> guards;
    // Changed by accept() alone, which runs before the loops start and then on the first loop, so
    // it needs no atomic.
    std::size_t nextLoop = 0;
    tcp::acceptor acceptor;
    tcp::acceptor adminAcceptor;
    net::steady_timer flushTimer;
    net::steady_timer stopTimer;
    net::steady_timer acceptPause;
    // Filled when run() is asked to handle signals; otherwise it stays empty and the process keeps
    // its own handling.
    std::optional<net::signal_set> signals;
    // Written on the first loop and read by sessions on all of them, hence atomic.
    std::atomic<bool> stopping{false};
    std::chrono::steady_clock::time_point stopBegan;
    Counter* refusedPerAddress = nullptr;
    Counter* refusedFull = nullptr;
    Counter* evicted = nullptr;
    Counter* poolFull = nullptr;
    // Declared last, so that it is joined first: its jobs post answers onto the loops.
    WorkerPool pool;
};

namespace {

// One connection, used from its loop's thread apart from the atomics and the fixed fields that
// admit() reads. Each asynchronous step carries a shared_ptr to the session, so it lives while a
// read, write or backend job is outstanding and is destroyed when the last one ends. It must be
// owned by a shared_ptr before start() is called.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, HttpServer::Impl& server, std::size_t loop, bool admin,
            std::string peer)
        : server_(server),
          stream_(std::move(socket)),
          peer_(std::move(peer)),
          loop_(loop),
          admin_(admin) {
        beast::error_code ec;
        // Sends small answers without waiting to fill a packet. A failure is ignored, since the
        // connection works without it.
        stream_.socket().set_option(tcp::no_delay(true), ec);
    }

    // Takes sessionsMutex, which is not recursive, so the last reference must not be dropped while
    // holding it. The counts undo what admit() added: an address with 2 connections goes to 1 and
    // stays, one with 1 goes to 0 and its entry is removed.
    ~Session() {
        std::lock_guard lock(server_.sessionsMutex);
        server_.sessions.erase(this);
        if (!admin_) {
            --server_.publicSessions;
            auto it = server_.perAddress.find(peer_);
            if (it != server_.perAddress.end() && --it->second == 0) server_.perAddress.erase(it);
        }
    }

    void start() {
        // admit() runs on the first loop's thread while this session may belong to another, so the
        // first read is handed to the session's own executor.
        net::dispatch(stream_.get_executor(),
                      beast::bind_front_handler(&Session::read, shared_from_this()));
    }

    // Runs on the session's strand: an idle connection is closed at once; one whose request
    // has begun to arrive is answered first.
    void stopIfIdle() {
        // An answer being prepared or sent has reading_ false and is left alone, and so is a
        // request of which a byte has arrived. Otherwise the pending read ends with an end of
        // stream or an abort, and onRead() closes without answering.
        if (reading_ && parser_ && !parser_->got_some() && buffer_.size() == 0) {
            beast::error_code ec;
            stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
            stream_.cancel();
        }
    }

    // Claims this connection for closing when it waits for a request with nothing received;
    // any thread. At most one caller gets true.
    bool claimIdle() { return idle_.exchange(false); }
    // May be read from another thread; the value orders candidates for eviction, while claimIdle()
    // decides whether one can be taken.
    std::int64_t idleSinceNs() const { return idleSince_.load(); }
    bool admin() const { return admin_; }
    const std::string& peerName() const { return peer_; }

    net::any_io_executor executor() { return stream_.get_executor(); }

private:
    void read() {
        // Reached between two requests as well, so during a stop a kept-alive connection ends here
        // instead of waiting for more.
        if (server_.stopping) return close();
        // A Beast parser serves one message, so each request gets a new one. This destroys the
        // previous request, and with it any string_view into its target or method.
        parser_.emplace();
        folds_ = {};
        parser_->header_limit(static_cast<std::uint32_t>(server_.settings.headerLimit));
        parser_->body_limit(server_.settings.bodyLimit);
        // One deadline for the whole request, idle wait, head and body together: the reads that
        // follow do not renew it, so sending a byte now and then does not extend it.
        stream_.expires_after(std::chrono::milliseconds(
            static_cast<std::int64_t>(server_.settings.readTimeoutS * 1000)));
        reading_ = true;
        // Bytes already in the buffer belong to a next request sent ahead, so such a connection is
        // not idle and cannot be evicted. The time is stored before the flag, so whoever sees the
        // flag finds the time of this wait.
        if (buffer_.size() == 0) {
            idleSince_ = steadyNowNs();
            idle_ = true;
        }
        readHead();
    }

    // The head is parsed from the buffer here rather than by Beast's read, so that its raw
    // bytes can be checked, and the framing it asks for, before anything after it is read.
    void readHead() {
        if (buffer_.size() > 0) {
            beast::error_code ec;
            std::size_t used = parser_->put(buffer_.data(), ec);
            // The fold scan must see exactly the bytes the parser took, and before consume()
            // discards them. With a head arriving in pieces, each piece is fed in turn and folds_
            // carries the state across.
            folds_.feed({static_cast<const char*>(buffer_.data().data()), used});
            buffer_.consume(used);
            // need_more means the head is still incomplete and leads to another read; other parser
            // errors go to onRead() to be answered.
            if (ec && ec != http::error::need_more) return onRead(ec, 0);
            if (!ec && parser_->is_header_done()) {
                std::optional<HeadRefusal> refusal = RequestHeadCheck::check(
                    parser_->get().base(), parser_->get().version(), folds_.folded());
                // Refused before the body is read, so its framing is not acted on.
                if (refusal) return refuseHead(*refusal);
                // A request without a body is complete with its head; a further read would wait
                // for bytes that need not come. Otherwise the same parser and buffer go on,
                // including body bytes that came with the head.
                if (parser_->is_done()) return onRead({}, 0);
                return http::async_read(
                    stream_, buffer_, *parser_,
                    beast::bind_front_handler(&Session::onRead, shared_from_this()));
            }
        }
        stream_.async_read_some(buffer_.prepare(beast::read_size(buffer_, 65536)),
                                beast::bind_front_handler(&Session::onSome, shared_from_this()));
    }

    void onSome(beast::error_code ec, std::size_t n) {
        buffer_.commit(n);
        // From the first byte on the connection can no longer be claimed for eviction. If it was
        // claimed just before, stopIfIdle() sees the bytes and leaves it open.
        if (n > 0) idle_ = false;
        if (ec == net::error::eof && (buffer_.size() > 0 || parser_->got_some())) {
            // Cut off inside a head: answered as malformed, as Beast's own read does.
            return onRead(http::error::partial_message, 0);
        }
        if (ec) {
            idle_ = false;
            // An end of stream between requests is the normal way for a client to leave, so it is
            // renamed to the error that onRead() closes on quietly.
            return onRead(
                ec == net::error::eof ? beast::error_code(http::error::end_of_stream) : ec, 0);
        }
        readHead();
    }

    void refuseHead(const HeadRefusal& r) {
        reading_ = false;
        idle_ = false;
        started_ = std::chrono::steady_clock::now();
        const auto& req = parser_->get();
        head_ = req.method() == http::verb::head;
        std::string_view target(req.target().data(), req.target().size());
        std::string_view method(req.method_string().data(), req.method_string().size());
        // Closes after the answer: the body was not read, so where a next request would begin is
        // not known.
        answer(r.status, method, target, "", error(r.message), false, req.version());
    }

    // Every read of a request ends here unless its head was refused: with an error, with a head
    // that needs no body, or with the full body. The clock for the log and the metrics starts now,
    // so time spent receiving is not counted.
    void onRead(beast::error_code ec, std::size_t) {
        reading_ = false;
        idle_ = false;
        head_ = false;
        allowOrigin_.clear();
        started_ = std::chrono::steady_clock::now();
        // The client left, the deadline passed or the read was cancelled: there is no whole
        // request to answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::operation_aborted) {
            return close();
        }
        if (ec) {
            // The parse failed, so "-" stands for method and target, 11 means HTTP/1.1, and the
            // connection is not kept, since the start of the next request cannot be found. Socket
            // errors get no answer at all.
            if (!isHttpError(ec)) return close();
            if (ec == http::error::header_limit) {
                return answer(431, "-", "-", "", error("request head too large"), false, 11);
            }
            if (ec == http::error::body_limit) {
                return answer(413, "-", "-", "", error("request body too large"), false, 11);
            }
            return answer(400, "-", "-", "", error("malformed HTTP request"), false, 11);
        }
        const auto& req = parser_->get();
        std::string_view target(req.target().data(), req.target().size());
        std::string_view method(req.method_string().data(), req.method_string().size());
        // "/a?b=1" gives "/a"; without a '?' find() returns npos and the whole target is kept. The
        // log still gets the full target.
        std::string_view path = target.substr(0, target.find('?'));
        bool keepAlive = req.keep_alive();
        head_ = req.method() == http::verb::head;
        unsigned version = req.version();
        // Must come before the path and origin checks below, which are for client connections.
        if (admin_) return answerAdmin(method, target, path, keepAlive, version);
        if (path != config::RANK_SERVICE_PATH) {
            return answer(404, method, target, "", error("no such path"), keepAlive, version);
        }
        // A page of another origin: answered only when the settings allow that origin, and
        // refused before the service sees it otherwise (a form post needs no preflight).
        auto originField = req.find(http::field::origin);
        // Kept optional so that a missing Origin field, passed as null, differs from one that is
        // present but empty.
        std::optional<std::string> origin;
        if (originField != req.end())
            origin.emplace(originField->value().data(), originField->value().size());
        switch (server_.cors.judge(origin ? &*origin : nullptr)) {
            case CorsPolicy::Verdict::refused:
                return answer(403, method, target, "",
                              error("this origin may not call the service"), keepAlive, version);
            case CorsPolicy::Verdict::allowed:
                // Set before the remaining checks, so that their error answers also name the
                // origin and the page can read them.
                allowOrigin_ = *origin;
                // The browser's preflight. An OPTIONS request without an Origin does not come this
                // way and gets the 405 below.
                if (req.method() == http::verb::options) {
                    return answer(204, method, target, "", "", keepAlive, version);
                }
                break;
            case CorsPolicy::Verdict::notCrossOrigin:
                break;
        }
        if (req.method() != http::verb::post) {
            allow_ = "POST";
            return answer(405, method, target, "", error("only POST is answered"), keepAlive,
                          version);
        }
        auto type = req.find(http::field::content_type);
        // A missing Content-Type is accepted; a type that is sent must match once parameters and
        // case are removed.
        if (type != req.end() && mediaType({type->value().data(), type->value().size()}) !=
                                     "application/x-www-form-urlencoded") {
            return answer(415, method, target, "",
                          error("the body must be application/x-www-form-urlencoded"), keepAlive,
                          version);
        }
        ServiceReply refused;
        // Runs on the loop's thread; without a request in return, refused holds the status, action
        // and body to send.
        std::optional<ServiceRequest> request = server_.service.prepare(req.body(), refused);
        if (!request) {
            return answer(refused.status, method, target, refused.action, std::move(refused.body),
                          keepAlive, version);
        }
        // Requests the service declares fit for this run on the loop and skip the pool; while one
        // runs, the other connections of this loop wait.
        if (server_.service.runsAtOnce(*request)) {
            ServiceReply reply = server_.service.run(*request);
            return answer(reply.status, method, target, reply.action, std::move(reply.body),
                          keepAlive, version);
        }
        // Copied before the request is moved into the job, because the 503 below still needs the
        // name.
        std::string actionName = request->actionName;
        auto self = shared_from_this();
        // The job holds the session, so the connection object survives until the answer is posted.
        // No read is started meanwhile, so the parser keeps this request and a client's next one
        // waits its turn.
        auto job = [self, request = std::move(*request), keepAlive, version]() {
            ServiceReply reply;
            try {
                reply = self->server_.service.run(request);
            } catch (const std::exception&) {
                // Without this, a failing request would post nothing back and its client would get
                // no answer. The action is filled in so that the log and the counters file the
                // failure under it.
                reply = RankService::refusal(500, "the request failed");
                reply.action = request.actionName;
            }
            // Stream and parser are used from the session's loop, so the backend thread passes the
            // reply over instead of writing it.
            net::post(self->executor(),
                      [self, reply = std::move(reply), keepAlive, version]() mutable {
                          self->answerParsed(reply, keepAlive, version);
                      });
        };
        // A full queue is answered right here, as the job will not run; the loop does not wait for
        // room.
        if (!server_.pool.trySubmit(std::move(job))) {
            server_.poolFull->add();
            answer(503, method, target, actionName, error("the server is busy; try again"),
                   keepAlive, version);
        }
    }

    // An answer to the request still held by the parser.
    void answerParsed(ServiceReply& reply, bool keepAlive, unsigned version) {
        // The views are taken anew from the parser, which read() replaces only after this answer
        // has been written.
        const auto& req = parser_->get();
        std::string_view target(req.target().data(), req.target().size());
        std::string_view method(req.method_string().data(), req.method_string().size());
        answer(reply.status, method, target, reply.action, std::move(reply.body), keepAlive,
               version);
    }

    void answerAdmin(std::string_view method, std::string_view target, std::string_view path,
                     bool keepAlive, unsigned version) {
        if (path != "/metrics") {
            return answer(404, method, target, "", error("no such path"), keepAlive, version);
        }
        auto verb = parser_->get().method();
        if (verb != http::verb::get && verb != http::verb::head) {
            allow_ = "GET, HEAD";
            return answer(405, method, target, "", error("only GET is answered"), keepAlive,
                          version);
        }
        // Holds for this one answer; answer() puts the JSON type back.
        contentType_ = "text/plain; version=0.0.4; charset=utf-8";
        answer(200, method, target, "", server_.metrics.text(), keepAlive, version);
    }

    // Borrows the service's error body so that both report in one shape. The 400 here is not the
    // response's status, which the caller gives to answer() separately.
    static std::string error(std::string_view message) {
        return RankService::refusal(400, message).body;
    }

    // The single way out for responses, on the session's loop. contentType_ and allow_ are set by
    // the caller beforehand and reset here, so that they do not leak into the next answer on the
    // connection.
    void answer(int status, std::string_view method, std::string_view target,
                std::string_view action, std::string body, bool keepAlive, unsigned version) {
        // Shared, since the write refers to the message after this method returns; the completion
        // handler holds it until then.
        auto res = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(status), version);
        res->set(http::field::server, "rank-server");
        res->set(http::field::content_type, contentType_);
        if (!allow_.empty()) res->set(http::field::allow, allow_);
        // A full pool or an unreachable store: worth trying again shortly.
        if (status == 503) res->set(http::field::retry_after, "1");
        contentType_ = "application/json; charset=utf-8";
        allow_.clear();
        if (!allowOrigin_.empty()) {
            res->set(http::field::access_control_allow_origin, allowOrigin_);
            // The answer depends on the asking origin, so a cache must not give it to a page of
            // another one.
            res->set(http::field::vary, "Origin");
            if (status == 204) {
                res->set(http::field::access_control_allow_methods, "POST");
                res->set(http::field::access_control_allow_headers, "Content-Type");
                res->set(http::field::access_control_max_age, "600");
            }
        }
        if (status == 204) res->erase(http::field::content_type);
        // A stop that began while the request was running turns the connection into a closing one,
        // and the client is told so in the header.
        keepAlive = keepAlive && !server_.stopping;
        res->keep_alive(keepAlive);
        res->body() = std::move(body);
        // Sets Content-Length from the body, so it must come before the body is cleared: a HEAD
        // for a 500-byte text announces 500 and sends none, and the log records 0 bytes.
        res->prepare_payload();
        // An answer to HEAD carries the length of its body but not the body.
        if (head_) res->body().clear();
        auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started_);
        // Written before the answer is sent, while the views into the parser still hold; a write
        // that fails afterwards is logged all the same.
        server_.log.write(peer_, method, target, action, status, res->body().size(), took);
        // loop_ names the loop running this code, which is what lets countRequest() do without a
        // lock. Admin answers are left out so that reading the metrics does not change the request
        // counts.
        if (!admin_) server_.countRequest(loop_, action, status, took);
        // The answer gets the same time to leave as a request has to arrive.
        stream_.expires_after(std::chrono::milliseconds(
            static_cast<std::int64_t>(server_.settings.readTimeoutS * 1000)));
        http::async_write(
            stream_, *res,
            [self = shared_from_this(), res, keepAlive](beast::error_code ec, std::size_t) {
                if (ec) return self->close();
                if (!keepAlive) return self->lingerClose();
                self->read();
            });
    }

    // Stops sending, then reads what the client still sends for a moment before closing,
    // so that unread request bytes do not reset the connection before the client has read
    // the answer.
    void lingerClose() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        // One limit for the whole drain, which drain() does not renew, so a client that keeps
        // sending is cut after two seconds.
        stream_.expires_after(std::chrono::seconds(2));
        drain();
    }

    void drain() {
        stream_.async_read_some(net::buffer(drainBuffer_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->close();
                                    self->drain();
                                });
    }

    // Errors are ignored, as the socket may be closed already. The object itself goes when the
    // last handler lets go of its reference.
    void close() {
        idle_ = false;
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    // Kept from one request to the next, since a read may bring in the beginning of the following
    // request.
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string peer_;
    std::size_t loop_;
    bool admin_;
    // True from read() until the request is complete, failed or refused; tells stopIfIdle() that
    // no answer is under way.
    bool reading_ = false;
    bool head_ = false;
    // Waiting for a request with nothing of it received, since idleSince_ (steady ns).
    std::atomic<bool> idle_{false};
    std::atomic<std::int64_t> idleSince_{0};
    RequestHeadCheck::FoldScan folds_;
    std::string contentType_ = "application/json; charset=utf-8";
    std::string allow_;
    std::string allowOrigin_;  // the allowed page origin the answer names, if any
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    char drainBuffer_[4096];
};

}  // namespace

// Looks up this loop's own list first and asks the registry only for a pair not yet seen. A second
// answer with the same action and status therefore just adds to the counter found.
void HttpServer::Impl::countRequest(std::size_t loop, std::string_view action, int status,
                                    std::chrono::microseconds took) {
    LoopMetrics& m = loopMetrics[loop];
    // Requests turned away before their action was known are counted together under "none".
    if (action.empty()) action = "none";
    auto r = std::find_if(m.requests.begin(), m.requests.end(),
                          [&](const auto& e) { return e.status == status && e.action == action; });
    if (r == m.requests.end()) {
        std::string name(action);
        Counter& c =
            metrics.counter("rank_requests_total", "Requests answered, by action and status.",
                            {{"action", name}, {"status", std::to_string(status)}});
        // insert() may move the elements, so r must be taken from its result for the use below.
        r = m.requests.insert(m.requests.end(), {name, status, &c});
    }
    r->counter->add();
    auto h = std::find_if(m.latency.begin(), m.latency.end(),
                          [&](const auto& e) { return e.action == action; });
    if (h == m.latency.end()) {
        std::string name(action);
        Histogram& hist =
            metrics.histogram("rank_request_duration_seconds",
                              "Time from a whole request to its answer.", {{"action", name}});
        h = m.latency.insert(m.latency.end(), {name, &hist});
    }
    h->histogram->observe(took);
}

// Takes a new connection onto loop `loop`, or closes it when its address holds its share
// already, or when the server is full and no connection is idle to make room.
void HttpServer::Impl::admit(tcp::socket socket, std::size_t loop, bool admin) {
    beast::error_code ec;
    // Fails when the client has gone already; the socket is then closed by its destructor on
    // return.
    auto ep = socket.remote_endpoint(ec);
    if (ec) return;
    std::string peer = ep.address().to_string();
    // Sessions are let go only after the lock, since their destructor takes it.
    std::shared_ptr<Session> victim;
    std::shared_ptr<Session> session;
    std::vector<std::shared_ptr<Session>> idle;
    {
        std::lock_guard lock(sessionsMutex);
        if (!admin) {
            // With a limit of 2, the third connection from an address is closed. The lookup
            // creates an entry of 0 for a new address, which is removed again on refusal, here
            // possible when the limit is 0.
            if (perAddress[peer] >= settings.maxPerAddress) {
                if (perAddress[peer] == 0) perAddress.erase(peer);
                refusedPerAddress->add();
                socket.close(ec);
                return;
            }
            if (publicSessions >= settings.maxConnections) {
                // The connection idle longest makes room; without one the newcomer goes.
                for (auto& [ptr, weak] : sessions) {
                    auto s = weak.lock();
                    if (s && !s->admin()) idle.push_back(std::move(s));
                }
                std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) {
                    return a->idleSinceNs() < b->idleSinceNs();
                });
                // Oldest wait first. The list also holds sessions that are busy; claimIdle() fails
                // for those, and for one that has just received a byte, so the search goes on.
                for (auto& s : idle) {
                    if (s->claimIdle()) {
                        victim = std::move(s);
                        break;
                    }
                }
                if (!victim) {
                    // A newcomer from an unknown address had its zero entry created by the check
                    // above; without this each refused address would leave one behind.
                    if (perAddress[peer] == 0) perAddress.erase(peer);
                    refusedFull->add();
                    socket.close(ec);
                    return;
                }
            }
        }
        // Creating, registering and counting happen under one lock, so the counts match the table
        // for other threads. peer is moved away here, hence peerName() below.
        session = std::make_shared<Session>(std::move(socket), *this, loop, admin, std::move(peer));
        sessions.emplace(session.get(), session);
        if (!admin) {
            ++publicSessions;
            ++perAddress[session->peerName()];
        }
    }
    session->start();
    if (victim) {
        evicted->add();
        // The victim's socket belongs to its own loop, so closing is posted there. Until that
        // runs, both are counted and the total can exceed the limit.
        net::post(victim->executor(), [victim] { victim->stopIfIdle(); });
    }
}

void HttpServer::Impl::accept() {
    // With three loops, new sockets go to 0, 1, 2, 0 and so on. The handler itself runs on the
    // acceptor's loop, the first, whichever loop the socket is for.
    std::size_t k = nextLoop++ % loops.size();
    acceptor.async_accept(*loops[k], [this, k](beast::error_code ec, tcp::socket s) {
        // Closing the acceptor completes the pending accept with an error; returning without a new
        // accept ends the chain.
        if (stopping || !acceptor.is_open()) return;
        if (!ec) {
            admit(std::move(s), k, false);
        } else {
            // Out of descriptors (or another passing failure): accepting again at once would
            // spin; give the open connections a moment to close.
            acceptPause.expires_after(std::chrono::milliseconds(50));
            // The error is not looked at: beginStop() sets stopping before it cancels this timer,
            // so the check covers that case.
            acceptPause.async_wait([this](beast::error_code) {
                if (!stopping) accept();
            });
            return;
        }
        accept();
    });
}

void HttpServer::Impl::acceptAdmin() {
    // Admin connections live on the first loop and pass admit() without the limits or counts for
    // clients.
    adminAcceptor.async_accept(*loops[0], [this](beast::error_code ec, tcp::socket s) {
        if (stopping || !adminAcceptor.is_open()) return;
        if (!ec) admit(std::move(s), 0, true);
        acceptAdmin();
    });
}

void HttpServer::Impl::flushLoop() {
    flushTimer.expires_after(std::chrono::milliseconds(250));
    flushTimer.async_wait([this](beast::error_code ec) {
        // Also runs when beginStop() cancels the timer, so what was logged until then is flushed
        // before the chain ends.
        log.flush();
        if (!ec && !stopping) flushLoop();
    });
}

// SIGTERM and SIGINT stop the server; SIGHUP reopens the access log and goes on.
void HttpServer::Impl::waitSignal() {
    // One wait delivers one signal, so after SIGHUP it must be started again. A failed reopen is
    // reported and the server goes on.
    signals->async_wait([this](beast::error_code ec, int signal) {
        if (ec) return;
        if (signal == SIGHUP) {
            std::string error;
            if (!log.reopen(error)) std::fprintf(stderr, "rank-server: %s\n", error.c_str());
            return waitSignal();
        }
        beginStop();
    });
}

void HttpServer::Impl::beginStop() {
    // Runs on the first loop, where the acceptors and timers live. A second signal or stop() finds
    // the flag set and does nothing.
    if (stopping.exchange(true)) return;
    stopBegan = std::chrono::steady_clock::now();
    beast::error_code ec;
    acceptor.close(ec);
    adminAcceptor.close(ec);
    flushTimer.cancel();
    acceptPause.cancel();
    if (signals) signals->cancel(ec);
    // Strong references are gathered under the lock and released after it, since a session's
    // destructor takes the same lock.
    std::vector<std::shared_ptr<Session>> live;
    {
        std::lock_guard lock(sessionsMutex);
        for (auto& [ptr, weak] : sessions) {
            if (auto s = weak.lock()) live.push_back(std::move(s));
        }
    }
    // Each session judges on its own loop whether it is idle; busy ones finish their answer and
    // close, as stopping overrides keep-alive.
    for (auto& s : live) {
        net::post(s->executor(), [s] { s->stopIfIdle(); });
    }
    watchStop();
}

// Waits for the connections to finish; after a few seconds the rest are dropped.
void HttpServer::Impl::watchStop() {
    // Looks every 20 ms. An empty table lets the loops end by themselves; past five seconds they
    // are stopped, and handlers still queued are destroyed with their loops.
    stopTimer.expires_after(std::chrono::milliseconds(20));
    stopTimer.async_wait([this](beast::error_code) {
        bool empty;
        {
            std::lock_guard lock(sessionsMutex);
            empty = sessions.empty();
        }
        if (empty) return finish();
        if (std::chrono::steady_clock::now() - stopBegan > std::chrono::seconds(5)) {
            for (auto& loop : loops) loop->stop();
            return;
        }
        watchStop();
    });
}

// Lets every loop run out of work, and so return.
void HttpServer::Impl::finish() {
    for (auto& g : guards) g.reset();
}

namespace {

void listen(tcp::acceptor& a, const std::string& host, int port) {
    try {
        // Takes a numeric address, IPv4 or IPv6; a host name is not resolved and ends in the error
        // below.
        auto address = net::ip::make_address(host);
        tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        a.open(endpoint.protocol());
        // Must be set before bind(); it allows a restart on the same port while old connections
        // are still winding down in the system.
        a.set_option(net::socket_base::reuse_address(true));
        a.bind(endpoint);
        a.listen(net::socket_base::max_listen_connections);
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                 e.code().message());
    }
}

}  // namespace

// Both ports are bound here, so a port in use is reported by an exception before run(), and
// clients that connect early wait in the backlog. A negative admin port means no admin listener.
HttpServer::HttpServer(const HttpSettings& settings, RankService& service, AccessLog& log,
                       Metrics* metrics)
    : impl_(std::make_unique<Impl>(settings, service, log, metrics)) {
    listen(impl_->acceptor, settings.host, settings.port);
    if (settings.adminPort >= 0)
        listen(impl_->adminAcceptor, settings.adminHost, settings.adminPort);
}

// Defined here because destroying the unique_ptr needs the complete Impl.
HttpServer::~HttpServer() = default;

// Asks the socket rather than the settings, so with port 0 it gives the one the system chose.
int HttpServer::port() const {
    return impl_->acceptor.local_endpoint().port();
}

int HttpServer::adminPort() const {
    if (!impl_->adminAcceptor.is_open()) return -1;
    return impl_->adminAcceptor.local_endpoint().port();
}

// Blocks until the server has stopped. The first loop runs on the calling thread and the others on
// threads of their own: four loops start three threads. The first accepts and timers are queued
// before any loop runs.
void HttpServer::run(bool handleSignals) {
    Impl& i = *impl_;
    if (handleSignals) {
        i.signals.emplace(*i.loops[0], SIGTERM, SIGINT, SIGHUP);
        i.waitSignal();
    }
    i.accept();
    if (i.adminAcceptor.is_open()) i.acceptAdmin();
    i.flushLoop();
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < i.loops.size(); ++k) {
        threads.emplace_back([&i, k] { i.loops[k]->run(); });
    }
    i.loops[0]->run();
    for (auto& t : threads) t.join();
    // After the join no loop can log any more, so this last flush takes in what they wrote.
    i.log.flush();
}

void HttpServer::stop() {
    // Posted to the first loop, so it may be called from another thread and returns before the
    // stop is complete. The server must stay alive until run() has returned.
    net::post(impl_->acceptor.get_executor(), [this] { impl_->beginStop(); });
}

}  // namespace rankserver
