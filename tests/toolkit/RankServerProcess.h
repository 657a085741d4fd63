// The real rank server (build/rank-server) as a child process on a free loopback port with a
// fresh data folder of its own; stopped and its folder removed when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

class RankServerProcess {
public:
    RankServerProcess() {
        char dir[] = "/tmp/plimzo-rank-XXXXXX";
        if (!::mkdtemp(dir)) throw std::runtime_error("no scratch folder");
        data_ = dir;
        int out[2];
        // Close-on-exec, so that no later child (another server) holds this pipe open.
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(PLIMZO_RANK_SERVER, PLIMZO_RANK_SERVER, "--host", "127.0.0.1", "--port", "0",
                    "--data", data_.c_str(), "--workers", "2", "--access-log", "none",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
        // "rank-server listening on ADDR:PORT", within a bounded wait.
        std::string line;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        const auto colon = line.rfind(':');
        if (line.find('\n') == std::string::npos || colon == std::string::npos) {
            stop();
            throw std::runtime_error("the rank server did not start: " + line);
        }
        port_ = std::atoi(line.c_str() + colon + 1);
        // Nothing more is read: the server's later output must not fill a pipe nobody drains.
        ::close(out_);
        out_ = -1;
    }
    ~RankServerProcess() { stop(); }
    RankServerProcess(const RankServerProcess&) = delete;
    RankServerProcess& operator=(const RankServerProcess&) = delete;

    int port() const { return port_; }

private:
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > until) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            pid_ = -1;
        }
        if (out_ >= 0) ::close(out_);
        out_ = -1;
        std::error_code ignored;
        if (!data_.empty()) std::filesystem::remove_all(data_, ignored);
        data_.clear();
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::string data_;
};

}  // namespace testsupport
