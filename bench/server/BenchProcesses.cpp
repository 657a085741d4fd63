/*
 * Gives the rank server's benchmarks their plumbing: fixed-width player numbers, plain loopback
 * sockets for single requests and port polling, an orderly stop for child processes, and a wrk run
 * whose text report is parsed into figures. The functions share no state and block their caller, a
 * wrk run for about four seconds. A failed request, port wait or wrk run comes back as an empty
 * string, false or nothing.
 */
#include "BenchProcesses.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

namespace rankbench {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// wrk picks the unit to suit the size: 850.00us becomes 0.85 and 1.20s becomes 1200, while ms
// passes unchanged.
double toMs(const std::string& value, const std::string& unit) {
    double v = std::stod(value);
    if (unit == "us") return v / 1000;
    if (unit == "s") return v * 1000;
    return v;
}

}  // namespace

// Zeros pad the number to ten digits, so 42 gives 86201900000000042. `i` must not be negative.
std::string imeiOf(int i) {
    std::string digits = std::to_string(i);
    return "8620190" + std::string(10 - digits.size(), '0') + digits;
}

void stopProcess(pid_t pid) {
    // A failed fork gives -1, and kill with 0 or -1 would signal whole groups of processes instead
    // of one child.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status;
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// Reads until the server closes the connection, so the request has to ask for that with
// "Connection: close". The status line is not checked.
std::string fetch(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "";
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string all;
    char buf[16384];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    auto at = all.find("\r\n\r\n");
    return at == std::string::npos ? "" : all.substr(at + 4);
}

bool waitForPort(int port) {
    for (int i = 0; i < 500; ++i) {
        // A fresh socket for each try, since one whose connect failed cannot be relied on for
        // another.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(port);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::optional<WrkResult> wrk(const std::string& url, int connections, const std::string& script,
                             int threads) {
    // wrk refuses fewer connections than threads, so one connection runs with one thread whatever
    // `threads` says.
    std::string cmd = "wrk --latency -t" + std::to_string(std::min(connections, threads)) + " -c" +
                      std::to_string(connections) + " -d4s --timeout 5s" +
                      (script.empty() ? "" : " -s " + script) + " " + url + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(R"(Requests/sec:\s+([0-9.]+))"))) {
        std::fprintf(stderr, "wrk gave no figures:\n%s\n", out.c_str());
        return std::nullopt;
    }
    WrkResult r;
    r.rps = std::stod(m[1]);
    if (std::regex_search(out, m, std::regex(R"(99%\s+([0-9.]+)(us|ms|s))"))) {
        r.p99ms = toMs(m[1], m[2]);
    }
    // wrk prints this line and the socket errors only when there are some; without them the count
    // stays 0.
    if (std::regex_search(out, m, std::regex(R"(Non-2xx or 3xx responses:\s+(\d+))"))) {
        r.errors += std::stol(m[1]);
    }
    if (std::regex_search(
            out, m,
            std::regex(
                R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))"))) {
        r.errors += std::stol(m[1]) + std::stol(m[2]) + std::stol(m[3]) + std::stol(m[4]);
    }
    return r;
}

}  // namespace rankbench
