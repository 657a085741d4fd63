/*
 * Serves scripted HTTP answers over loopback sockets. An accept thread gives each accepted
 * connection a worker thread, which cuts requests out of a byte buffer, records them under a
 * mutex, calls the handler and acts out the reply it returns. Blocking waits are cut into short
 * slices so that the threads notice the shared stop flag, which the destructor sets before joining
 * them. The handler runs on the worker threads, so with several connections open it can be called
 * concurrently.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

// Upper limit of one poll or sleep, and so roughly how long a waiting thread takes to notice
// stop_.
constexpr int kSliceMs = 20;

// Binds without listening: the server calls listen itself, while ClosedPort leaves it out so that
// connections are refused. The caller owns the returned descriptor.
int boundSocket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("LoopbackHttpServer: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it chose.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("LoopbackHttpServer: cannot bind 127.0.0.1:0");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A blank value gives an empty string.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape is decoded only when two hex digits follow: "a%41b" becomes "aAb" (4 * 16 + 1 = 65),
// while the cut-off "a%4" is kept as it is.
std::string percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
                   hexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = boundSocket(port_);
    if (::listen(listenFd_, 64) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("LoopbackHttpServer: cannot listen");
    }
    // Started last, because the loop polls listenFd_ at once, and a throw above must not leave a
    // running thread behind.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The order matters: once the accept thread is joined, workers_ can no longer grow and is safe
    // to walk. The listening socket is closed last, when no thread polls it any more.
    stop_ = true;
    acceptThread_.join();
    for (auto& w : workers_) w.join();
    ::close(listenFd_);
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::acceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        int connection = ++connections_;
        // Only this thread touches workers_ until the destructor has joined it.
        workers_.emplace_back([this, fd, connection] {
            serve(fd, connection);
            ::close(fd);
        });
    }
}

void LoopbackHttpServer::pause(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, kSliceMs)));
}

bool LoopbackHttpServer::send(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a connection the client has closed into an error return instead of a SIGPIPE that
        // would end the test process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void LoopbackHttpServer::serve(int fd, int connection) {
    // Outlives a single request: bytes read beyond one request stay here and start the next one.
    std::string buffer;
    char chunk[4096];
    // Appends at least one byte and returns true, or returns false when the peer has closed, the
    // socket fails or the server stops.
    auto readMore = [&]() -> bool {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, kSliceMs);
            if (r < 0) return false;
            if (r == 0) continue;
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        return false;
    };
    while (!stop_) {
        size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore()) return;
        }
        ReceivedRequest req;
        req.connection = connection;
        std::string head = buffer.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t sp1 = requestLine.find(' ');
        size_t sp2 = requestLine.find(' ', sp1 + 1);
        req.method = requestLine.substr(0, sp1);
        // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the target is the 2 characters from
        // 5, "/a".
        req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t next = head.find("\r\n", pos);
            if (next == std::string::npos) next = head.size();
            std::string line = head.substr(pos, next - pos);
            size_t colon = line.find(':');
            // Names are lowered so that lookups ignore case; a repeated field keeps its last
            // value, and a line without a colon is skipped.
            if (colon != std::string::npos)
                req.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
            pos = next + 2;
        }
        size_t length = 0;
        if (auto it = req.headers.find("content-length"); it != req.headers.end())
            length = std::strtoul(it->second.c_str(), nullptr, 10);
        // The 4 is the blank line's CRLFCRLF: with headEnd 50 and length 10, the request is
        // complete at 64 bytes.
        while (buffer.size() < headEnd + 4 + length) {
            if (!readMore()) return;
        }
        req.body = buffer.substr(headEnd + 4, length);
        buffer.erase(0, headEnd + 4 + length);
        {
            // Recorded before the handler runs, so a client that has its answer will find the
            // request in requests(). The lock is released first, so a handler may call requests()
            // itself.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(req);
        }
        Reply reply = handler_(req);
        if (reply.delayMs > 0) pause(reply.delayMs);
        if (stop_) return;
        std::string status =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
        switch (reply.kind) {
            case Reply::Kind::Answer:
                if (!send(fd, status + "Content-Type: application/json; charset=utf-8\r\n" +
                                  "Content-Length: " + std::to_string(reply.body.size()) +
                                  "\r\n\r\n" + reply.body))
                    return;
                break;
            case Reply::Kind::EndlessBody:
                if (!send(fd, status + "Content-Length: 100000000\r\n\r\n{")) return;
                while (!stop_ && send(fd, " ")) pause(kSliceMs);
                return;
            case Reply::Kind::DropMidAnswer:
                // Sends 15 of the 100 promised bytes; returning makes the worker close the socket.
                send(fd, status + "Content-Length: 100\r\n\r\n{\"nowUserRank\":");
                return;
            case Reply::Kind::Silent:
                // Reads on without parsing, so the connection stays open until the client closes
                // it or the server stops.
                while (readMore()) {
                }
                return;
        }
    }
}

ClosedPort::ClosedPort() {
    fd_ = boundSocket(port_);
}

ClosedPort::~ClosedPort() {
    ::close(fd_);
}

std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    // "a=1&" gives ("a", "1") and then ("", ""), since pos may equal the size once; an empty body
    // gives no pairs.
    while (pos <= body.size() && !body.empty()) {
        size_t amp = body.find('&', pos);
        if (amp == std::string::npos) amp = body.size();
        std::string pair = body.substr(pos, amp - pos);
        size_t eq = pair.find('=');
        // Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its name or
        // value. A pair without '=' becomes a name with an empty value.
        out.emplace_back(percentDecode(pair.substr(0, eq)),
                         eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1)));
        pos = amp + 1;
    }
    return out;
}

}  // namespace testsupport
