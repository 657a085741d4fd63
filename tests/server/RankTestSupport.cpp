/*
 * Helpers for tests that talk to the rank server over real loopback sockets. The form builders
 * give the fields of one request, formBody encodes them, and postRequest wraps the body in HTTP
 * for an HttpConnection, which keeps unread bytes between answers. The server under test is either
 * a child process whose ports are read from its standard output, or an HttpServer on a thread of
 * the test itself. Both kinds ask for port 0, so the system picks a free port and tests can run
 * side by side. Waits for answers and for start-up have time limits, so a silent server fails a
 * test instead of hanging it.
 */
#include "RankTestSupport.h"

#include "Backends.h"

#include "config/RankProtocol.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef PLIMZO_RANK_SERVER
#error "PLIMZO_RANK_SERVER must name the server binary"
#endif

namespace ranktest {

namespace {

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// ASCII only, whatever the locale. Header names are case-insensitive, so receive() stores them in
// this form and looks them up the same way.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// Escapes every byte outside the unreserved set, so '&' and '=' inside a value cannot split a
// form. A space becomes %20, and 名 (bytes E5 90 8D) becomes %E5%90%8D. The loop takes unsigned
// chars because bytes of 128 and above would otherwise be negative and index outside the digit
// table.
std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

std::string servicePath() {
    return config::RANK_SERVICE_PATH;
}

ScratchDir::ScratchDir() {
    // mkdtemp replaces the X's in place, so it needs a writable string, and path_ is taken only
    // after it succeeds.
    std::string pattern = (std::filesystem::temp_directory_path() / "rank-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

HttpConnection::HttpConnection(int port) : HttpConnection(port, "") {}

HttpConnection::HttpConnection(int port, const std::string& from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    if (!from.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            throw std::runtime_error("cannot bind to " + from);
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port) + " failed");
    }
    // Without this, small pieces sent one after another could be held back and merged before they
    // leave.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

HttpConnection::~HttpConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool HttpConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would
        // end the whole test program. A short write is normal, and the loop sends the remainder.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void HttpConnection::shutdownWrite() {
    ::shutdown(fd_, SHUT_WR);
}

// Waits for bytes and appends one read to pending_. False means timeout, end of stream or a socket
// error alike.
bool HttpConnection::fill(double timeoutS) {
    pollfd p{fd_, POLLIN, 0};
    int rc = ::poll(&p, 1, static_cast<int>(timeoutS * 1000));
    if (rc <= 0) return false;
    char buf[16384];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending_.append(buf, static_cast<std::size_t>(n));
    return true;
}

// Takes one answer off the front of pending_, reading more as needed; the time limit covers head
// and body together. On a timeout nothing is removed, so a later call starts again from the same
// head. With headOnly the Content-Length is ignored, as an answer to HEAD announces a body that
// never comes.
std::optional<HttpAnswer> HttpConnection::receive(double timeoutS, bool headOnly) {
    auto start = std::chrono::steady_clock::now();
    std::size_t headEnd;
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
        double left = timeoutS - secondsSince(start);
        if (left <= 0 || !fill(left)) return std::nullopt;
    }
    HttpAnswer a;
    std::istringstream head(pending_.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    // In "HTTP/1.1 200 OK" the status is the three characters from offset 9, hence the minimum of
    // 12.
    if (line.rfind("HTTP/1.", 0) != 0 || line.size() < 12) return std::nullopt;
    a.status = std::stoi(line.substr(9, 3));
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        a.headers[lower(line.substr(0, colon))] = value;
    }
    // An answer without Content-Length is taken to have an empty body.
    std::size_t length = 0;
    if (auto it = a.headers.find("content-length"); it != a.headers.end() && !headOnly) {
        length = std::stoul(it->second);
    }
    std::size_t bodyStart = headEnd + 4;
    while (pending_.size() < bodyStart + length) {
        double left = timeoutS - secondsSince(start);
        if (left <= 0 || !fill(left)) return std::nullopt;
    }
    a.body = pending_.substr(bodyStart, length);
    // Bytes past this answer stay for the next call, which is what lets pipelined answers be read
    // one by one.
    pending_.erase(0, bodyStart + length);
    return a;
}

// Reads and throws away whatever still arrives until the stream ends, so those bytes are lost to
// receive(). A reset counts as closed too.
bool HttpConnection::closedByPeer(double timeoutS) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        double left = timeoutS - secondsSince(start);
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left * 1000)) <= 0) return false;
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
}

std::string formBody(const Fields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out.push_back('&');
        out += percentEncode(k) + "=" + percentEncode(v);
    }
    return out;
}

// Lower-case hex MD5 of "imei|score", 32 digits. The score must be the very text sent in the form,
// so the builders use one string for both.
std::string signOf(const std::string& imei, const std::string& score) {
    std::string text = imei + "|" + score;
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out.push_back(hex[d[i] >> 4]);
        out.push_back(hex[d[i] & 15]);
    }
    return out;
}

std::string postRequest(std::string_view body, const std::string& path, bool close) {
    std::string r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    r += "Content-Type: application/x-www-form-urlencoded\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (close) r += "Connection: close\r\n";
    r += "\r\n";
    r += body;
    return r;
}

HttpAnswer post(int port, const std::string& body) {
    HttpConnection c(port);
    if (!c.send(postRequest(body, servicePath(), true))) throw std::runtime_error("send failed");
    std::optional<HttpAnswer> a = c.receive();
    if (!a) throw std::runtime_error("no answer");
    return *a;
}

Fields scoresForm(const std::string& appTag, const std::string& imei, std::int64_t score) {
    std::string s = std::to_string(score);
    return {{"userNumbers", "10"}, {"appTag", appTag}, {"imei", imei},
            {"action", "scores"},  {"scores", s},      {"sign", signOf(imei, s)}};
}

Fields nameForm(const std::string& appTag, const std::string& imei, const std::string& name) {
    return {{"userNumbers", "10"},
            {"appTag", appTag},
            {"imei", imei},
            {"action", "changeName"},
            {"name", name}};
}

Fields wordsForm(const std::string& appTag, const std::string& imei, const std::string& words) {
    return {{"appTag", appTag}, {"imei", imei}, {"word", words}, {"action", "changeWord"}};
}

Fields allDataForm(const std::string& appTag, const std::string& imei, const std::string& name,
                   const std::string& words, std::int64_t score) {
    std::string s = std::to_string(score);
    return {{"userNumbers", "10"}, {"appTag", appTag}, {"imei", imei}, {"action", "setAllData"},
            {"name", name},        {"word", words},    {"scores", s},  {"sign", signOf(imei, s)}};
}

Fields listForm(const std::string& action, const std::string& appTag, const std::string& imei,
                int count) {
    return {{"userNumbers", std::to_string(count)},
            {"appTag", appTag},
            {"imei", imei},
            {"action", action}};
}

ServerProcess::ServerProcess(const std::string& dataDir, std::vector<std::string> extra,
                             int maxFiles) {
    int pipeFds[2];
    // Both ends close on exec, but the copy dup2 makes as descriptor 1 does not, so the server
    // holds the pipe only as its standard output. The parent closes its own write end after the
    // fork; otherwise end of file would never come when the server exits.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {PLIMZO_RANK_SERVER, "--port", "0",    "--host",
                                     "127.0.0.1",        "--data", dataDir};
    bool hasLog = false;
    for (const auto& e : extra) hasLog = hasLog || e == "--access-log";
    if (!hasLog) {
        args.push_back("--access-log");
        args.push_back("none");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::dup2(pipeFds[1], 1);
        // Set in the child, so the low descriptor limit binds the server and not the test program.
        if (maxFiles > 0) {
            rlimit files{static_cast<rlim_t>(maxFiles), static_cast<rlim_t>(maxFiles)};
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        // If execv fails, _exit leaves without running the test program's exit handlers; the
        // parent then reads end of file and throws.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    // The first line names the bound address; with an admin listener a second line follows.
    bool admin = std::find(extra.begin(), extra.end(), "--admin-port") != extra.end();
    auto linesIn = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    };
    std::string line;
    auto start = std::chrono::steady_clock::now();
    while (linesIn(line) < (admin ? 2 : 1) && secondsSince(start) < 20) {
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    auto nl = line.find('\n');
    auto colon = line.rfind(':', nl);
    if (nl == std::string::npos || colon == std::string::npos) {
        kill9();
        throw std::runtime_error("the server did not start: " + line);
    }
    port_ = std::stoi(line.substr(colon + 1, nl - colon - 1));
    // Bytes read beyond the start-up lines are kept for output().
    rest_ = line.substr(nl + 1);
    if (admin) {
        nl = rest_.find('\n');
        colon = rest_.rfind(':', nl);
        if (nl == std::string::npos || colon == std::string::npos) {
            kill9();
            throw std::runtime_error("the server named no admin port: " + rest_);
        }
        adminPort_ = std::stoi(rest_.substr(colon + 1, nl - colon - 1));
        rest_ = rest_.substr(nl + 1);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) kill9();
    if (out_ >= 0) ::close(out_);
}

bool ServerProcess::running() {
    if (pid_ <= 0) return false;
    int status;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
}

void ServerProcess::kill9() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Gives the exit code, or 128 plus the signal number if a signal ended it (137 for SIGKILL). After
// a timeout it gives -1 and keeps pid_, so the destructor still kills the process.
int ServerProcess::terminate(double timeoutS) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (secondsSince(start) < timeoutS) {
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        ::usleep(5000);
    }
    return -1;
}

// Blocks until the server has closed its standard output, so end the server first.
std::string ServerProcess::output() {
    std::string out = rest_;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

InProcessServer::InProcessServer(const std::string& dataDir, rankserver::ServiceLimits limits,
                                 rankserver::HttpSettings http, const std::string& backend) {
    dbFile = dataDir + "/rank.sqlite3";
    Backend place(backend, dataDir);
    // Each object holds on to the ones before it: the index is opened on the store, the service on
    // both, and the data is loaded before the server takes requests.
    store_ = place.openStore();
    index_ = place.openIndex(*store_);
    service_ = std::make_unique<rankserver::RankService>(*store_, *index_, clock, limits);
    service_->load();
    http.host = "127.0.0.1";
    http.port = 0;
    server_ = std::make_unique<rankserver::HttpServer>(http, *service_, log_);
    port_ = server_->port();
    thread_ = std::thread([this] { server_->run(false); });
}

InProcessServer::~InProcessServer() {
    // The thread uses server_, so it must be joined before the members go; destroying a joinable
    // std::thread would end the program.
    server_->stop();
    thread_.join();
}

}  // namespace ranktest
