// What the rank server's benchmarks share: player identifiers, stopping a child process,
// one-off requests, waiting for a port, and wrk runs read back into figures.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace rankbench {

// The identifier of benchmark player `i`: 17 decimal digits.
std::string imeiOf(int i);
// SIGTERM, then SIGKILL if the process has not ended within 5 s.
void stopProcess(pid_t pid);
// One request over a fresh loopback connection; the answer's body ("" when none).
std::string fetch(int port, const std::string& request);
// Whether 127.0.0.1:port accepts a connection within 5 s.
bool waitForPort(int port);
void writeFile(const std::filesystem::path& path, const std::string& text);

struct WrkResult {
    double rps = 0;
    double p99ms = 0;
    long errors = 0;  // non-2xx answers and socket errors
};
// wrk for 4 s against `url` with `connections` (at most `threads` threads) and an optional
// Lua script; nothing when wrk gave no figures.
std::optional<WrkResult> wrk(const std::string& url, int connections, const std::string& script,
                             int threads);

}  // namespace rankbench
