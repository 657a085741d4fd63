// The server's getRankJSON throughput and latency with wrk over loopback at 100k players,
// beside nginx serving the same answer bytes as a static file, in the same run and with the
// same number of workers. Both servers run from a temporary folder on free loopback ports.
// Then the same reads mixed with score writes of many players, and reads of one tag while
// another tag takes writes, each beside the read-only figures of the same run.
#include "BenchProcesses.h"

#include "server/ScoreSign.h"
#include "server/SqliteStore.h"

#include "config/RankProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef PLIMZO_RANK_SERVER
#error "PLIMZO_RANK_SERVER must name the server binary"
#endif

using namespace rankbench;

namespace {

// Fills a SQLite store, starts the rank server on it and takes one answer, which nginx then serves
// as a file while wrk loads the servers in turn. The order matters: the store is closed before the
// server opens it, the server's first output line gives the port for the requests, and the
// read-only runs come before the scripts that write scores, since those change the board. Figures
// are printed after both processes have stopped, and a missing group turns the exit status to 1
// without hiding the others.
const int WORKERS = 4;
// Also the modulus in mixedScript, which keeps the writing players within the imported
// identifiers.
const int PLAYERS = 100'000;

// The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
// back. The socket is closed again so that nginx can bind the number itself.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The child's standard output goes to `outFd`; a negative value leaves it as it is. execv does not
// search PATH, so args[0] must be a path. A failed exec leaves through _exit, which skips the exit
// handlers and buffered output copied from the parent.
pid_t spawn(const std::vector<std::string>& args, int outFd) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (outFd >= 0) ::dup2(outFd, 1);
        // These pointers borrow from `args`, and execv needs the closing null to find the end of
        // the list.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// A wrk script sending `reads` as every request but each tenth (when `writeEvery` is 10), and
// score writes of `players` players in turn in between; every request is a POST of a form.
std::string mixedScript(const std::string& readBody, const std::string& tag, int players,
                        int writeEvery) {
    // The write bodies, signatures included, are built here, so wrk spends no time on signing
    // during the run.
    std::string lua = "local writes = {\n";
    std::mt19937 rng(11);
    for (int i = 0; i < players; ++i) {
        // 37 shares no factor with 100,000, so the players differ: with 2,000 of them the last is
        // 1999 * 37 = 73,963.
        std::string imei = imeiOf(i * 37 % PLAYERS);
        std::string score = std::to_string(rng() % 100000);
        lua += "  \"scores=" + score + "&appTag=" + tag + "&imei=" + imei +
               "&action=scores&sign=" + rankserver::ScoreSign::of(imei, score) + "\",\n";
    }
    lua += "}\n";
    lua +=
        "local headers = { [\"Host\"] = \"127.0.0.1\", [\"Content-Type\"] = "
        "\"application/x-www-form-urlencoded\" }\n";
    lua += "local read = nil\n";
    lua += "local n = math.random(0, 1000)\n";
    lua += "request = function()\n  n = n + 1\n";
    // The read request is formatted on the first call and the same bytes are returned from then
    // on.
    lua +=
        "  if not read then read = wrk.format(\"POST\", nil, headers, \"" + readBody + "\") end\n";
    // With `writeEvery` 10, n = 20 sends writes[2 + 1], as Lua tables start at 1, and n = 30 the
    // entry after it. With 1 every n divides evenly, so every request is a write.
    lua += "  if n % " + std::to_string(writeEvery) +
           " == 0 then\n    return wrk.format(\"POST\", nil, headers, writes[math.floor(n / " +
           std::to_string(writeEvery) + ") % #writes + 1])\n  end\n";
    lua += "  return read\nend\n";
    return lua;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // A write to a connection the other side has closed then returns an error instead of ending
    // the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    if (std::system("command -v wrk >/dev/null && test -x /usr/sbin/nginx") != 0) {
        std::fprintf(stderr,
                     "rank http bench: wrk or nginx missing (scripts/setup installs them)\n");
        return 1;
    }
    // mkdtemp replaces the X's inside this string, so `dir` can be taken from it only afterwards.
    std::string tmpl = (fs::temp_directory_path() / "rank-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 1;
    const fs::path dir = tmpl;
    // nginx's workers drop to an unprivileged user when started as root: let them read.
    ::chmod(dir.c_str(), 0755);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "www");
    ::chmod((dir / "www").c_str(), 0755);

    // 100k players with names and scores, filled in one transaction.
    {
        // The block closes the store before the server opens the same file.
        rankserver::SqliteStore store((dir / "data" / "rank.sqlite3").string());
        std::vector<rankserver::SqliteStore::Imported> players;
        std::mt19937 rng(3);
        const rankserver::TimeMs now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
        for (int i = 0; i < PLAYERS; ++i) {
            // Names repeat after 1,000 players, and the score times fall within the last
            // 86,400,000 ms, which is one day.
            players.push_back({"bench", imeiOf(i), "玩家" + std::to_string(i % 1000), "hi",
                               static_cast<std::int64_t>(rng() % 100000),
                               now - static_cast<rankserver::TimeMs>(rng() % 86'400'000)});
        }
        store.importPlayers(players);
    }
    // Committed pages may still sit in the write-ahead log, so its size counts too when the file
    // exists.
    auto dbBytes = fs::file_size(dir / "data" / "rank.sqlite3") +
                   (fs::exists(dir / "data" / "rank.sqlite3-wal")
                        ? fs::file_size(dir / "data" / "rank.sqlite3-wal")
                        : 0);

    int out[2];
    if (::pipe(out) != 0) return 1;
    // With port 0 the number is known only from what the server prints, hence the pipe on its
    // output.
    pid_t server = spawn({PLIMZO_RANK_SERVER, "--port", "0", "--host", "127.0.0.1", "--data",
                          (dir / "data").string(), "--workers", std::to_string(WORKERS),
                          "--access-log", (dir / "access.log").string()},
                         out[1]);
    ::close(out[1]);
    // Read byte by byte up to the first newline. End of file also stops the loop, which needs the
    // parent's own write end closed as above.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    // The digits after the last colon are the port. Without a colon, npos + 1 is 0 and the whole
    // line is parsed, so an empty line gives port 0.
    int serverPort = std::atoi(line.substr(line.rfind(':') + 1).c_str());

    const std::string body =
        "userNumbers=50&appTag=bench&imei=" + imeiOf(PLAYERS / 2) + "&action=getRankJSON";
    std::string request = "POST " + std::string(config::RANK_SERVICE_PATH) +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string answer = fetch(serverPort, request);
    // An empty answer fails this test as well, so nothing is measured against a server that gives
    // no list.
    if (answer.find("\"dataList\"") == std::string::npos) {
        std::fprintf(stderr, "rank http bench: the server did not answer: %s\n", answer.c_str());
        stopProcess(server);
        return 1;
    }
    writeFile((dir / "www" / "answer.json").string(), answer);
    ::chmod((dir / "www" / "answer.json").c_str(), 0644);
    // This script sets only fixed values and has no request function, unlike those of mixedScript.
    writeFile((dir / "post.lua").string(),
              "wrk.method = \"POST\"\nwrk.body = \"" + body +
                  "\"\nwrk.headers[\"Content-Type\"] = \"application/x-www-form-urlencoded\"\n");

    // nginx gets its port through its configuration, so the number must be chosen before it
    // starts.
    int nginxPort = freePort();
    // The pid file, logs and temporary paths all lie in the benchmark's folder. With the daemon
    // mode off, nginx stays the process that spawn started, so stopProcess reaches it by that pid.
    // The high keepalive_requests lets wrk's connections stay open through a run.
    writeFile((dir / "nginx.conf").string(),
              "worker_processes " + std::to_string(WORKERS) + ";\ndaemon off;\npid " +
                  (dir / "nginx.pid").string() + ";\nerror_log " +
                  (dir / "nginx-error.log").string() +
                  ";\nevents { worker_connections 1024; }\nhttp {\n  access_log " +
                  (dir / "nginx-access.log").string() + ";\n  client_body_temp_path " +
                  (dir / "nb").string() + ";\n  proxy_temp_path " + (dir / "np").string() +
                  ";\n  fastcgi_temp_path " + (dir / "nf").string() + ";\n  uwsgi_temp_path " +
                  (dir / "nu").string() + ";\n  scgi_temp_path " + (dir / "ns").string() +
                  ";\n  keepalive_requests 1000000;\n  server {\n    listen 127.0.0.1:" +
                  std::to_string(nginxPort) + ";\n    root " + (dir / "www").string() +
                  ";\n    default_type application/json;\n  }\n}\n");
    pid_t nginx = spawn({"/usr/sbin/nginx", "-e", (dir / "nginx-error.log").string(), "-p",
                         dir.string(), "-c", (dir / "nginx.conf").string()},
                        -1);
    bool nginxUp = waitForPort(nginxPort);

    std::string rankUrl =
        "http://127.0.0.1:" + std::to_string(serverPort) + config::RANK_SERVICE_PATH;
    std::string nginxUrl = "http://127.0.0.1:" + std::to_string(nginxPort) + "/answer.json";
    std::string script = (dir / "post.lua").string();

    // These two runs are the read-only baseline, taken while the scores are still as imported.
    auto r1 = wrk(rankUrl, 1, script, WORKERS);
    auto r64 = wrk(rankUrl, 64, script, WORKERS);
    // 90 % reads of the tag, 10 % score writes of 2,000 of its players.
    writeFile((dir / "mixed.lua").string(), mixedScript(body, "bench", 2000, 10));
    auto mixed = wrk(rankUrl, 64, (dir / "mixed.lua").string(), WORKERS);
    // Reads of the tag while another tag takes nothing but score writes.
    writeFile((dir / "other.lua").string(), mixedScript(body, "other", 2000, 1));
    // The writes need a thread of their own, because wrk() returns only when its run is over and
    // the reads below must overlap with it.
    auto writer = std::async(std::launch::async,
                             [&] { return wrk(rankUrl, 8, (dir / "other.lua").string(), 2); });
    auto beside = wrk(rankUrl, 64, script, WORKERS);
    // Waiting here also keeps the writers from running into the nginx measurements.
    auto otherWrites = writer.get();
    std::optional<WrkResult> n1, n64;
    if (nginxUp) {
        n1 = wrk(nginxUrl, 1, "", WORKERS);
        n64 = wrk(nginxUrl, 64, "", WORKERS);
    }
    stopProcess(server);
    stopProcess(nginx);

    int status = 0;
    if (r1 && r64) {
        std::printf("rank.getrank_rps.c1: %.0f req/s\n", r1->rps);
        std::printf("rank.getrank_rps.c64: %.0f req/s\n", r64->rps);
        std::printf("rank.getrank_p99_ms.c1: %.3f ms\n", r1->p99ms);
        std::printf("rank.getrank_p99_ms.c64: %.3f ms\n", r64->p99ms);
        std::printf("rank.getrank_errors: %ld requests\n", r1->errors + r64->errors);
    } else {
        status = 1;
    }
    // The baseline is printed again beside the mixed figure. 45,000 req/s against 50,000 gives
    // 0.90, so below 1 means the writes cost throughput.
    if (r64 && mixed) {
        std::printf("rank.mixed_rps.c64.write10: %.0f req/s\n", mixed->rps);
        std::printf("rank.getrank_rps.c64: %.0f req/s\n", r64->rps);
        std::printf("rank.mixed_vs_readonly.c64.write10: %.2f ratio\n", mixed->rps / r64->rps);
        std::printf("rank.mixed_errors.c64.write10: %ld requests\n", mixed->errors);
    } else {
        status = 1;
    }
    // This ratio compares latencies, so here a value above 1 means slower reads.
    if (r64 && beside && otherWrites) {
        std::printf("rank.read_p99_ms.c64.beside_writes_other_tag: %.3f ms\n", beside->p99ms);
        std::printf("rank.getrank_p99_ms.c64: %.3f ms\n", r64->p99ms);
        std::printf("rank.read_p99_vs_readonly.c64.beside_writes_other_tag: %.2f ratio\n",
                    beside->p99ms / r64->p99ms);
        std::printf("rank.other_tag_writes_rps.c8: %.0f req/s\n", otherWrites->rps);
    } else {
        status = 1;
    }
    if (n1 && n64) {
        std::printf("rank.nginx_rps.c1: %.0f req/s\n", n1->rps);
        std::printf("rank.nginx_rps.c64: %.0f req/s\n", n64->rps);
        std::printf("rank.nginx_p99_ms.c64: %.3f ms\n", n64->p99ms);
        // nginx may have given figures when the rank server's run did not, so r64 is checked
        // separately.
        if (r64) std::printf("rank.getrank_vs_nginx.c64: %.2f ratio\n", r64->rps / n64->rps);
    } else {
        std::fprintf(stderr, "rank http bench: nginx did not run\n");
        status = 1;
    }
    std::printf("rank.answer_bytes.top50: %zu bytes\n", answer.size());
    // Scaled from 100,000 players to a million: a store of 30 MiB prints as 300.
    std::printf("rank.store_mib_per_million_players: %.0f MiB\n",
                static_cast<double>(dbBytes) / (1 << 20) * 1'000'000 / PLAYERS);
    // With an error_code, a failed removal neither throws nor changes the status.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
