#include "server/HttpServer.h"

#include "config/RankProtocol.h"
#include "server/CorsPolicy.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <csignal>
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

class Session;

bool isHttpError(const beast::error_code& ec) {
    return ec.category() == beast::error_code(http::error::end_of_stream).category();
}

// The media type without parameters, in lower case.
std::string mediaType(std::string_view contentType) {
    std::string out;
    for (char c : contentType) {
        if (c == ';') break;
        if (c == ' ' || c == '\t') continue;
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return out;
}

}  // namespace

// One event loop per worker thread, each with its own connections (no locking inside Asio,
// no hand-over of a connection between threads); the listening socket lives on the first
// and deals new connections round the loops.
struct HttpServer::Impl {
    using WorkGuard = net::executor_work_guard<net::io_context::executor_type>;

    Impl(const HttpSettings& s, RankService& svc, AccessLog& l)
        : settings(s),
          cors(s.allowedOrigins),
          service(svc),
          log(l),
          loops(makeLoops(s.workers)),
          acceptor(*loops[0]),
          flushTimer(*loops[0]),
          stopTimer(*loops[0]),
          acceptPause(*loops[0]) {
        for (auto& loop : loops) guards.emplace_back(loop->get_executor());
    }

    static std::vector<std::unique_ptr<net::io_context>> makeLoops(int workers) {
        std::vector<std::unique_ptr<net::io_context>> v;
        for (int i = 0; i < std::max(1, workers); ++i) {
            v.push_back(std::make_unique<net::io_context>(1));
        }
        return v;
    }

    void accept();
    void beginStop();
    void watchStop();
    void finish();
    void flushLoop();

    HttpSettings settings;
    CorsPolicy cors;
    RankService& service;
    AccessLog& log;
    std::vector<std::unique_ptr<net::io_context>> loops;
    std::vector<WorkGuard> guards;
    std::size_t nextLoop = 0;
    tcp::acceptor acceptor;
    net::steady_timer flushTimer;
    net::steady_timer stopTimer;
    net::steady_timer acceptPause;
    std::optional<net::signal_set> signals;
    std::atomic<bool> stopping{false};
    std::chrono::steady_clock::time_point stopBegan;
    std::mutex sessionsMutex;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, HttpServer::Impl& server)
        : server_(server), stream_(std::move(socket)) {
        beast::error_code ec;
        auto ep = stream_.socket().remote_endpoint(ec);
        if (!ec) peer_ = ep.address().to_string();
        stream_.socket().set_option(tcp::no_delay(true), ec);
    }

    ~Session() {
        std::lock_guard lock(server_.sessionsMutex);
        server_.sessions.erase(this);
    }

    void start() {
        {
            std::lock_guard lock(server_.sessionsMutex);
            server_.sessions.emplace(this, weak_from_this());
        }
        net::dispatch(stream_.get_executor(),
                      beast::bind_front_handler(&Session::read, shared_from_this()));
    }

    // Runs on the session's strand: an idle connection is closed at once; one whose request
    // has begun to arrive is answered first.
    void stopIfIdle() {
        if (reading_ && parser_ && !parser_->got_some() && buffer_.size() == 0) {
            beast::error_code ec;
            stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
            stream_.cancel();
        }
    }

    net::any_io_executor executor() { return stream_.get_executor(); }

private:
    void read() {
        if (server_.stopping) return close();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.settings.headerLimit));
        parser_->body_limit(server_.settings.bodyLimit);
        stream_.expires_after(std::chrono::milliseconds(
            static_cast<std::int64_t>(server_.settings.readTimeoutS * 1000)));
        reading_ = true;
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t) {
        reading_ = false;
        head_ = false;
        allowOrigin_.clear();
        started_ = std::chrono::steady_clock::now();
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::operation_aborted) {
            return close();
        }
        if (ec) {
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
        std::string_view path = target.substr(0, target.find('?'));
        bool keepAlive = req.keep_alive();
        head_ = req.method() == http::verb::head;
        unsigned version = req.version();
        if (path != config::RANK_SERVICE_PATH) {
            return answer(404, method, target, "", error("no such path"), keepAlive, version);
        }
        // A page of another origin: answered only when the settings allow that origin, and
        // refused before the service sees it otherwise (a form post needs no preflight).
        auto originField = req.find(http::field::origin);
        std::optional<std::string> origin;
        if (originField != req.end())
            origin.emplace(originField->value().data(), originField->value().size());
        switch (server_.cors.judge(origin ? &*origin : nullptr)) {
            case CorsPolicy::Verdict::refused:
                return answer(403, method, target, "",
                              error("this origin may not call the service"), keepAlive, version);
            case CorsPolicy::Verdict::allowed:
                allowOrigin_ = *origin;
                if (req.method() == http::verb::options) {
                    return answer(204, method, target, "", "", keepAlive, version);
                }
                break;
            case CorsPolicy::Verdict::notCrossOrigin:
                break;
        }
        if (req.method() != http::verb::post) {
            return answer(405, method, target, "", error("only POST is answered"), keepAlive,
                          version);
        }
        auto type = req.find(http::field::content_type);
        if (type != req.end() && mediaType({type->value().data(), type->value().size()}) !=
                                     "application/x-www-form-urlencoded") {
            return answer(415, method, target, "",
                          error("the body must be application/x-www-form-urlencoded"), keepAlive,
                          version);
        }
        ServiceReply reply = server_.service.handle(req.body());
        answer(reply.status, method, target, reply.action, std::move(reply.body), keepAlive,
               version);
    }

    static std::string error(std::string_view message) {
        return RankService::refusal(400, message).body;
    }

    void answer(int status, std::string_view method, std::string_view target,
                std::string_view action, std::string body, bool keepAlive, unsigned version) {
        auto res = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(status), version);
        res->set(http::field::server, "rank-server");
        res->set(http::field::content_type, "application/json; charset=utf-8");
        if (status == 405) res->set(http::field::allow, "POST");
        if (!allowOrigin_.empty()) {
            res->set(http::field::access_control_allow_origin, allowOrigin_);
            res->set(http::field::vary, "Origin");
            if (status == 204) {
                res->set(http::field::access_control_allow_methods, "POST");
                res->set(http::field::access_control_allow_headers, "Content-Type");
                res->set(http::field::access_control_max_age, "600");
            }
        }
        if (status == 204) res->erase(http::field::content_type);
        keepAlive = keepAlive && !server_.stopping;
        res->keep_alive(keepAlive);
        res->body() = std::move(body);
        res->prepare_payload();
        // An answer to HEAD carries the length of its body but not the body.
        if (head_) res->body().clear();
        auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started_);
        server_.log.write(peer_, method, target, action, status, res->body().size(), took);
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

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string peer_;
    bool reading_ = false;
    bool head_ = false;
    std::string allowOrigin_;  // the allowed page origin the answer names, if any
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    char drainBuffer_[4096];
};

}  // namespace

void HttpServer::Impl::accept() {
    net::io_context& loop = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(loop, [this](beast::error_code ec, tcp::socket s) {
        if (stopping || !acceptor.is_open()) return;
        if (!ec) {
            bool full;
            {
                std::lock_guard lock(sessionsMutex);
                full = sessions.size() >= settings.maxConnections;
            }
            if (full) {
                beast::error_code ignored;
                s.close(ignored);
            } else {
                std::make_shared<Session>(std::move(s), *this)->start();
            }
        } else {
            // Out of descriptors (or another passing failure): accepting again at once would
            // spin; give the open connections a moment to close.
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](beast::error_code) {
                if (!stopping) accept();
            });
            return;
        }
        accept();
    });
}

void HttpServer::Impl::flushLoop() {
    flushTimer.expires_after(std::chrono::milliseconds(250));
    flushTimer.async_wait([this](beast::error_code ec) {
        log.flush();
        if (!ec && !stopping) flushLoop();
    });
}

void HttpServer::Impl::beginStop() {
    if (stopping.exchange(true)) return;
    stopBegan = std::chrono::steady_clock::now();
    beast::error_code ec;
    acceptor.close(ec);
    flushTimer.cancel();
    acceptPause.cancel();
    if (signals) signals->cancel(ec);
    std::vector<std::shared_ptr<Session>> live;
    {
        std::lock_guard lock(sessionsMutex);
        for (auto& [ptr, weak] : sessions) {
            if (auto s = weak.lock()) live.push_back(std::move(s));
        }
    }
    for (auto& s : live) {
        net::post(s->executor(), [s] { s->stopIfIdle(); });
    }
    watchStop();
}

// Waits for the connections to finish; after a few seconds the rest are dropped.
void HttpServer::Impl::watchStop() {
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

HttpServer::HttpServer(const HttpSettings& settings, RankService& service, AccessLog& log)
    : impl_(std::make_unique<Impl>(settings, service, log)) {
    try {
        auto address = net::ip::make_address(settings.host);
        tcp::endpoint endpoint(address, static_cast<unsigned short>(settings.port));
        tcp::acceptor& a = impl_->acceptor;
        a.open(endpoint.protocol());
        a.set_option(net::socket_base::reuse_address(true));
        a.bind(endpoint);
        a.listen(net::socket_base::max_listen_connections);
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("cannot listen on " + settings.host + ":" +
                                 std::to_string(settings.port) + ": " + e.code().message());
    }
}

HttpServer::~HttpServer() = default;

int HttpServer::port() const {
    return impl_->acceptor.local_endpoint().port();
}

void HttpServer::run(bool handleSignals) {
    Impl& i = *impl_;
    if (handleSignals) {
        i.signals.emplace(*i.loops[0], SIGTERM, SIGINT);
        i.signals->async_wait([&i](beast::error_code ec, int) {
            if (!ec) i.beginStop();
        });
    }
    i.accept();
    i.flushLoop();
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < i.loops.size(); ++k) {
        threads.emplace_back([&i, k] { i.loops[k]->run(); });
    }
    i.loops[0]->run();
    for (auto& t : threads) t.join();
    i.log.flush();
}

void HttpServer::stop() {
    net::post(impl_->acceptor.get_executor(), [this] { impl_->beginStop(); });
}

}  // namespace rankserver
