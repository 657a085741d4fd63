// A small real HTTP/1.1 server on 127.0.0.1 at a free port, for tests of HTTP clients: it
// records every request it parsed and answers what the test's handler says, including the
// answers a real service would never give (an endless body, a connection dropped mid-answer,
// an answer that comes too late, none at all). Keep-alive connections are served until the
// client closes them. Every wait is bounded; the destructor stops everything.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct ReceivedRequest {
    std::string method;
    std::string target;                          // path (and query) as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    int connection = 0;  // which accepted connection carried it, from 1
};

struct Reply {
    enum class Kind {
        Answer,         // status and body with Content-Length, connection kept
        EndlessBody,    // a 200 whose body keeps trickling until the client gives up
        DropMidAnswer,  // the head and part of the promised body, then the connection closes
        Silent,         // no answer at all; the connection stays open
    };
    int status = 200;
    std::string body;
    Kind kind = Kind::Answer;
    int delayMs = 0;  // wait this long before answering
};

class LoopbackHttpServer {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::vector<ReceivedRequest> requests() const;
    // Connections accepted so far.
    int connections() const { return connections_.load(); }

private:
    void acceptLoop();
    void serve(int fd, int connection);
    bool send(int fd, const std::string& bytes);
    void pause(int ms);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
};

// A port on 127.0.0.1 with nothing listening: bound (so no one else takes it) but never
// listening, so a connection is refused at once.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The name=value pairs of a form body, in order, percent-decoded ('+' is a space).
std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body);

}  // namespace testsupport
