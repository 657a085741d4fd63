// Helpers for the rank server's tests: a raw HTTP connection to a loopback port, form bodies
// with their signature, a scratch folder, the server binary as a child process and the
// server in this process with a clock the test moves.
#pragma once

#include "server/AccessLog.h"
#include "server/Clock.h"
#include "server/HttpServer.h"
#include "server/MemoryRankIndex.h"
#include "server/RankService.h"
#include "server/SqliteStore.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ranktest {

// The path every request goes to.
std::string servicePath();

// A folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The bytes of a file ("" when missing).
std::string readFile(const std::string& path);

struct HttpAnswer {
    int status = 0;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
};

// One TCP connection to 127.0.0.1:port, speaking raw bytes.
class HttpConnection {
public:
    explicit HttpConnection(int port);
    // From the loopback address `from` (such as 127.0.0.2), so that the server sees another
    // client address.
    HttpConnection(int port, const std::string& from);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;
    // False when the peer has closed the connection.
    bool send(std::string_view bytes);
    // Reads one answer; nothing when the connection closes or `timeoutS` passes first.
    // `headOnly` for the answer to HEAD, which has a length but no body.
    std::optional<HttpAnswer> receive(double timeoutS = 5.0, bool headOnly = false);
    // True when the server closed the connection (reads give end of file) within `timeoutS`.
    bool closedByPeer(double timeoutS = 5.0);
    void shutdownWrite();

private:
    bool fill(double timeoutS);
    int fd_ = -1;
    std::string pending_;
};

// Form fields in order, percent-encoded.
using Fields = std::vector<std::pair<std::string, std::string>>;
std::string formBody(const Fields& fields);
// The signature of a score as the client computes it (MD5 of imei, '|', score).
std::string signOf(const std::string& imei, const std::string& score);
// A POST of `body` to `path`, keep-alive unless `close`.
std::string postRequest(std::string_view body, const std::string& path = servicePath(),
                        bool close = false);
// One request over a new connection.
HttpAnswer post(int port, const std::string& body);

// The form of each action, as the client sends it.
Fields scoresForm(const std::string& appTag, const std::string& imei, std::int64_t score);
Fields nameForm(const std::string& appTag, const std::string& imei, const std::string& name);
Fields wordsForm(const std::string& appTag, const std::string& imei, const std::string& words);
Fields allDataForm(const std::string& appTag, const std::string& imei, const std::string& name,
                   const std::string& words, std::int64_t score);
Fields listForm(const std::string& action, const std::string& appTag, const std::string& imei,
                int count);

// build/rank-server as a child process on a free loopback port.
class ServerProcess {
public:
    // `maxFiles`: when above 0, the child may hold at most that many descriptors.
    explicit ServerProcess(const std::string& dataDir, std::vector<std::string> extra = {},
                           int maxFiles = 0);
    ~ServerProcess();
    int port() const { return port_; }
    // The admin listener's port, when started with --admin-port (else 0).
    int adminPort() const { return adminPort_; }
    pid_t pid() const { return pid_; }
    // SIGKILL, then wait.
    void kill9();
    // SIGTERM, then the exit status (or -1 when it did not exit within `timeoutS`).
    int terminate(double timeoutS = 10.0);
    // What the server wrote to standard output after its first line, once it has exited.
    std::string output();
    bool running();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    int adminPort_ = 0;
    std::string rest_;
};

// The server inside the test process on a free loopback port, with a clock the test moves.
class InProcessServer {
public:
    // `backend`: one of backendNames(); SQLite in `dataDir` with the memory index by default.
    explicit InProcessServer(const std::string& dataDir, rankserver::ServiceLimits limits = {},
                             rankserver::HttpSettings http = {},
                             const std::string& backend = "sqlite_memory");
    ~InProcessServer();
    int port() const { return port_; }
    rankserver::ManualClock clock;
    std::string dbFile;

private:
    std::unique_ptr<rankserver::Store> store_;
    std::unique_ptr<rankserver::RankIndex> index_;
    std::unique_ptr<rankserver::RankService> service_;
    rankserver::AccessLog log_{""};
    std::unique_ptr<rankserver::HttpServer> server_;
    std::thread thread_;
    int port_ = 0;
};

// Each player's best by brute force, ranked as the servers must: higher first, of equal values
// the one posted first. The tests write one request at a time, so posting order is time order.
struct BestModel {
    struct Best {
        std::int64_t value;
        std::int64_t order;
    };
    std::map<std::string, Best> best;
    std::map<std::string, std::string> names;
    std::int64_t posted = 0;

    void score(const std::string& imei, std::int64_t value) {
        auto it = best.find(imei);
        if (it == best.end() || it->second.value < value) best[imei] = {value, posted};
        ++posted;
    }
    std::vector<std::string> board() const {
        std::vector<std::string> b;
        for (const auto& [imei, s] : best) b.push_back(imei);
        std::stable_sort(b.begin(), b.end(), [&](const std::string& x, const std::string& y) {
            const Best& a = best.at(x);
            const Best& c = best.at(y);
            return a.value != c.value ? a.value > c.value : a.order < c.order;
        });
        return b;
    }
    std::size_t place(const std::string& imei) const {
        std::vector<std::string> b = board();
        return static_cast<std::size_t>(std::find(b.begin(), b.end(), imei) - b.begin());
    }
};

}  // namespace ranktest
