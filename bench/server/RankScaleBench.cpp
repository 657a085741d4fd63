// The rank server on each store and index: getRankJSON throughput with wrk over loopback at
// 100k players on SQLite with the memory index, PostgreSQL with the memory index, and two
// server processes on one PostgreSQL and one Redis (one wrk against each, at the same time,
// their rates summed), beside nginx serving the same answer bytes as a static file in the same
// run. Then the Redis index at one million players: a player's own place against a top-10
// list. PostgreSQL and Redis are throw-away servers on free loopback ports. Last, servers that
// each keep the index in memory and follow a change stream in Redis, at a million players: how
// long one takes to join a running one, and what Redis holds per player with its stream full.
#include "BenchProcesses.h"
#include "PostgresInstance.h"

#include "server/PostgresStore.h"
#include "server/RedisChangeStream.h"
#include "server/RedisRankIndex.h"
#include "server/SqliteStore.h"

#include "config/RankProtocol.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include <string>
#include <thread>
#include <vector>

#ifndef PLIMZO_RANK_SERVER
#error "PLIMZO_RANK_SERVER must name the server binary"
#endif

using namespace rankbench;

namespace {

namespace fs = std::filesystem;
using rankserver::TimeMs;

// Measures in three phases that share one PostgreSQL and one Redis instance. First each setup's
// servers must return the same answer before wrk loads them, and that answer becomes nginx's file.
// Then a Redis index is rebuilt from GeneratedStore and queried directly, without a server. Last,
// two servers follow one change stream, the second joining while a thread keeps reading from the
// first. Redis is restarted empty between the phases, so figures that a later phase compares are
// read before the restart.
const int WORKERS = 4;
const int PLAYERS = 100'000;
// Both the number of players GeneratedStore visits and the count the rebuilt index must report.
const int INDEX_PLAYERS = 1'000'000;

// The system clock, not the steady one, because score times are points in calendar time.
TimeMs wallNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The rank server on a free port: its pid and port, once it named its address.
struct Server {
    // The defaults stand for a server that was not started. A port of 0 also means that it named
    // no address, so callers test the port before they send a request.
    pid_t pid = -1;
    int port = 0;
};

// Starts the binary with its output on a pipe and waits for the first line, which ends in the
// port. The given options follow the defaults, so a setup may name --workers a second time.
Server startServer(std::vector<std::string> options) {
    std::vector<std::string> args{
        PLIMZO_RANK_SERVER,      "--port",       "0",   "--host", "127.0.0.1", "--workers",
        std::to_string(WORKERS), "--access-log", "none"};
    args.insert(args.end(), options.begin(), options.end());
    int out[2];
    if (::pipe(out) != 0) return {};
    Server s;
    s.pid = ::fork();
    if (s.pid == 0) {
        ::dup2(out[1], 1);
        // The pointers refer to the strings in `args`, which live until execv replaces the
        // process.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its write end, so a server that ends without printing gives end of
    // file here instead of a wait without end.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    // Without a colon the port stays 0, which callers take as a server that is not up.
    auto colon = line.rfind(':');
    if (colon != std::string::npos) s.port = std::atoi(line.c_str() + colon + 1);
    return s;
}

// The same 100k players as the SQLite file holds, written by SQL in one transaction.
bool fillPostgres(const std::string& uri,
                  const std::vector<rankserver::SqliteStore::Imported>& ps) {
    { rankserver::PostgresStore migrate(uri, 1); }
    // The store above is already gone; the rows go in over a separate plain connection, into the
    // tables it set up.
    PGconn* pg = PQconnectdb(uri.c_str());
    if (PQstatus(pg) != CONNECTION_OK) {
        // libpq needs PQfinish even for a connection that failed, as the object is allocated
        // either way.
        PQfinish(pg);
        return false;
    }
    // COPY's text format: tabs between the columns and a newline after each row. Nothing is
    // escaped, so the fields must hold no tab, newline or backslash, which is true of the
    // generated names and words.
    std::string copy;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const auto& p = ps[i];
        // Ids start at 1, and the same number serves as the sequence of the player's best score:
        // players[0] gets id 1 and best_seq 1.
        std::string id = std::to_string(i + 1);
        copy += id + "\t" + p.appTag + "\t" + p.imei + "\t" + p.name + "\t" + p.words + "\t" +
                std::to_string(p.value) + "\t" + std::to_string(p.at) + "\t" + id + "\n";
    }
    bool ok = true;
    // Accepts the three good results these statements can give: a finished command, rows from the
    // setval queries, and COPY waiting for data. A failure is remembered in `ok` but does not stop
    // the later calls; PostgreSQL refuses them within the failed transaction, and COMMIT then
    // rolls it back.
    auto run = [&](const char* sql) {
        PGresult* r = PQexec(pg, sql);
        ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_COPY_IN) {
            std::fprintf(stderr, "bench fill: %s: %s", sql, PQerrorMessage(pg));
            ok = false;
        }
        PQclear(r);
    };
    run("BEGIN");
    run("COPY players (id, app_tag, imei, name, words, best_value, best_at, best_seq) FROM STDIN");
    // Data is sent only when COPY has started. The length must fit an int: a row of the
    // million-player set takes at most 66 bytes, so the text stays near 66 MB.
    ok = ok && PQputCopyData(pg, copy.data(), static_cast<int>(copy.size())) == 1 &&
         PQputCopyEnd(pg, nullptr) == 1;
    // Takes COPY's closing result off the connection before the next statement.
    PQclear(PQgetResult(pg));
    // Each player gets one row in scores that matches the best score, so both tables tell the same
    // story.
    run("INSERT INTO scores (seq, player_id, value, at) SELECT best_seq, id, best_value, best_at "
        "FROM players");
    // COPY wrote explicit ids, which does not advance the sequence. Without this the next new
    // player would be given id 1 and collide; after it, with 100,000 rows, the next id is 100,001.
    run("SELECT setval(pg_get_serial_sequence('players', 'id'), (SELECT max(id) FROM players))");
    run("SELECT setval(pg_get_serial_sequence('scores', 'seq'), (SELECT max(seq) FROM scores))");
    run("COMMIT");
    // Collects planner statistics for the freshly filled tables, so that queries are not planned
    // on the estimates for empty ones.
    run("ANALYZE");
    PQfinish(pg);
    return ok;
}

// One million generated players, for rebuilding an index from; nothing else is asked of it.
class GeneratedStore final : public rankserver::Store {
public:
    // The time is fixed at construction, so each walk over the players yields the same score
    // times.
    explicit GeneratedStore(TimeMs now) : now_(now) {}
    int schemaVersion() override { return 1; }
    // The methods that would change a player throw, so an unexpected write shows up at once
    // instead of being lost.
    rankserver::PlayerRecord setName(const std::string&, const std::string&,
                                     const std::string&) override {
        throw rankserver::StoreError("read-only");
    }
    rankserver::PlayerRecord setWords(const std::string&, const std::string&,
                                      const std::string&) override {
        throw rankserver::StoreError("read-only");
    }
    rankserver::PlayerRecord postScore(const std::string&, const std::string&, std::int64_t,
                                       TimeMs) override {
        throw rankserver::StoreError("read-only");
    }
    rankserver::PlayerRecord setAll(const std::string&, const std::string&, const std::string&,
                                    const std::string&, std::int64_t, TimeMs) override {
        throw rankserver::StoreError("read-only");
    }
    // No single player can be looked up here; the records exist only while forEachPlayer runs.
    std::optional<rankserver::PlayerRecord> player(const std::string&, const std::string&,
                                                   TimeMs) override {
        return std::nullopt;
    }
    // Makes the players one by one instead of holding a million of them. The time argument is
    // ignored in favour of `now_`.
    void forEachPlayer(TimeMs,
                       const std::function<void(const rankserver::PlayerRecord&)>& visit) override {
        // Seeded anew in each call, so repeated walks give identical players.
        std::mt19937 rng(7);
        // One record is reused for all visits, so a visitor that wants to keep it must copy it.
        rankserver::PlayerRecord p;
        p.appTag = "bench";
        for (int i = 0; i < INDEX_PLAYERS; ++i) {
            p.imei = imeiOf(i);
            p.name = "Player" + std::to_string(i % 100);
            p.words = "";
            // Scores run from 0 to 99,999 with times in the last six days, and i + 1 makes each
            // sequence number unique.
            rankserver::ScoreRecord s{static_cast<std::int64_t>(rng() % 100000),
                                      now_ - static_cast<TimeMs>(rng() % (6 * 24 * 3600 * 1000LL)),
                                      i + 1};
            p.best = s;
            p.recent = {s};
            visit(p);
        }
    }

private:
    TimeMs now_;
};

// A number from a section of Redis's INFO: the first group of `pattern`, 0 when missing.
double redisInfo(int port, const std::string& section, const std::string& pattern) {
    // Runs redis-cli through the shell, reads all it prints and searches that text.
    std::string cmd = "redis-cli -h 127.0.0.1 -p " + std::to_string(port) + " info " + section;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return 0;
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    // The pattern must have one group that matches a number, since std::stod parses m[1].
    std::smatch m;
    return std::regex_search(out, m, std::regex(pattern)) ? std::stod(m[1]) : 0;
}

}  // namespace

// Missing tools, a PostgreSQL fill that fails or an incomplete Redis index end the run at once.
// Other failures set `status` to 1 and let the remaining figures be measured.
int main() {
    // Servers are stopped and started throughout, and a write to a closed connection should fail
    // with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (std::system("command -v wrk >/dev/null && test -x /usr/sbin/nginx") != 0 ||
        !ranktest::PostgresInstance::available() || !ranktest::RedisInstance::available()) {
        std::fprintf(stderr,
                     "rank scale bench: wrk, nginx, PostgreSQL or Redis missing "
                     "(scripts/setup installs them)\n");
        return 1;
    }
    // mkdtemp fills in the X's in place, so the path is read from the string after the call.
    std::string tmpl = (fs::temp_directory_path() / "rank-scale-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 1;
    const fs::path dir = tmpl;
    ::chmod(dir.c_str(), 0755);  // nginx's workers run as an unprivileged user under root
    fs::create_directories(dir / "www");
    ::chmod((dir / "www").c_str(), 0755);
    int status = 0;
    {
        // Both instances belong to this block, so they are destroyed before the folder is removed
        // at the end.
        ranktest::PostgresInstance pg;
        ranktest::RedisInstance redis;

        // One list fills both SQLite and PostgreSQL, which is what allows the answers to be
        // compared byte for byte below.
        std::vector<rankserver::SqliteStore::Imported> players;
        std::mt19937 rng(3);
        const TimeMs now = wallNow();
        for (int i = 0; i < PLAYERS; ++i) {
            players.push_back({"bench", imeiOf(i), "玩家" + std::to_string(i % 1000), "hi",
                               static_cast<std::int64_t>(rng() % 100000),
                               now - static_cast<TimeMs>(rng() % 86'400'000)});
        }
        const std::string sqliteFile = (dir / "rank.sqlite3").string();
        { rankserver::SqliteStore(sqliteFile).importPlayers(players); }
        const std::string pgUri = pg.createDatabase();
        if (!fillPostgres(pgUri, players)) return 1;

        // Asks for the list on behalf of player 50,000, one of those imported.
        const std::string body =
            "userNumbers=50&appTag=bench&imei=" + imeiOf(PLAYERS / 2) + "&action=getRankJSON";
        const std::string request =
            "POST " + std::string(config::RANK_SERVICE_PATH) +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        const std::string script = (dir / "post.lua").string();
        writeFile(script, "wrk.method = \"POST\"\nwrk.body = \"" + body +
                              "\"\nwrk.headers[\"Content-Type\"] = "
                              "\"application/x-www-form-urlencoded\"\n");
        auto url = [](int port) {
            return "http://127.0.0.1:" + std::to_string(port) + config::RANK_SERVICE_PATH;
        };

        struct Setup {
            // Becomes part of the printed figure's name.
            const char* name;
            std::vector<std::string> options;
            // Must divide 64 evenly for the connections to add up to 64.
            int processes;
        };
        const std::vector<Setup> setups{
            {"sqlite_memory", {"--store", "sqlite:" + sqliteFile}, 1},
            {"postgres_memory", {"--store", pgUri, "--pool", std::to_string(WORKERS)}, 1},
            // Two servers, each with half of nginx's workers: the index in each one's memory,
            // the changes in Redis.
            {"postgres_redis",
             {"--store", pgUri, "--pool", std::to_string(WORKERS / 2), "--workers",
              std::to_string(WORKERS / 2), "--rank", "stream+" + redis.uri()},
             2},
            // The same two servers with the index itself in Redis.
            {"postgres_redis_index",
             {"--store", pgUri, "--pool", std::to_string(WORKERS), "--rank", redis.uri()},
             2},
        };
        // The first answer that is not empty, kept as the reference for the later servers and as
        // nginx's file.
        std::string answer;
        std::vector<std::pair<std::string, double>> rates;
        long errors = 0;
        for (const Setup& s : setups) {
            std::vector<Server> servers;
            // All servers of a setup are started before the first request, so each runs beside the
            // others.
            for (int i = 0; i < s.processes; ++i) servers.push_back(startServer(s.options));
            bool up = true;
            for (const Server& sv : servers) {
                // A server without a port counts as an empty answer, which fails the check below.
                std::string a = sv.port ? fetch(sv.port, request) : "";
                if (a.find("\"dataList\"") == std::string::npos) up = false;
                if (answer.empty()) answer = a;
                if (a != answer) up = false;  // every setup gives the same list
            }
            if (!up) {
                std::fprintf(stderr, "rank scale bench: %s did not answer alike\n", s.name);
                status = 1;
            } else {
                // 64 connections in all, shared evenly by the processes, all at once.
                std::vector<std::future<std::optional<WrkResult>>> runs;
                for (const Server& sv : servers) {
                    // Each wrk has its own thread so that the loads overlap: one process gets 64
                    // connections, two get 32 each.
                    runs.push_back(std::async(std::launch::async, wrk, url(sv.port),
                                              64 / s.processes, script, WORKERS));
                }
                double sum = 0;
                for (auto& r : runs) {
                    std::optional<WrkResult> got = r.get();
                    // A run without figures is left out of the sum, and the exit status records
                    // that the rate is not complete.
                    if (!got) {
                        status = 1;
                        continue;
                    }
                    sum += got->rps;
                    errors += got->errors;
                }
                rates.emplace_back(s.name, sum);
            }
            // Stopped whether or not they were measured, so they take no processor time from the
            // next setup.
            for (const Server& sv : servers) stopProcess(sv.pid);
        }

        // nginx can serve these bytes only after the loop above has found an answer.
        writeFile(dir / "www" / "answer.json", answer);
        ::chmod((dir / "www" / "answer.json").c_str(), 0644);
        int nginxPort = ranktest::freeLoopbackPort();
        // The access log is off here as it is for the rank servers, so neither side pays for
        // logging. Pid file and temporary paths stay in the benchmark's folder, and without daemon
        // mode the forked child remains the process to stop.
        writeFile(dir / "nginx.conf",
                  "worker_processes " + std::to_string(WORKERS) + ";\ndaemon off;\npid " +
                      (dir / "nginx.pid").string() + ";\nerror_log " +
                      (dir / "nginx-error.log").string() +
                      ";\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n"
                      "  client_body_temp_path " +
                      (dir / "nb").string() + ";\n  proxy_temp_path " + (dir / "np").string() +
                      ";\n  fastcgi_temp_path " + (dir / "nf").string() + ";\n  uwsgi_temp_path " +
                      (dir / "nu").string() + ";\n  scgi_temp_path " + (dir / "ns").string() +
                      ";\n  keepalive_requests 1000000;\n  server {\n    listen 127.0.0.1:" +
                      std::to_string(nginxPort) + ";\n    root " + (dir / "www").string() +
                      ";\n    default_type application/json;\n  }\n}\n");
        // The child builds its argument strings before execl, and the null pointer is cast because
        // a variadic call does not convert it.
        pid_t nginx = ::fork();
        if (nginx == 0) {
            std::string e = (dir / "nginx-error.log").string(), p = dir.string(),
                        c = (dir / "nginx.conf").string();
            ::execl("/usr/sbin/nginx", "nginx", "-e", e.c_str(), "-p", p.c_str(), "-c", c.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Stays empty when nginx does not accept connections in time or wrk gives no figures.
        std::optional<WrkResult> n64;
        if (waitForPort(nginxPort)) {
            n64 = wrk("http://127.0.0.1:" + std::to_string(nginxPort) + "/answer.json", 64, "",
                      WORKERS);
        }
        stopProcess(nginx);

        for (const auto& [name, rps] : rates) {
            std::printf("rank.getrank_rps.c64.%s: %.0f req/s\n", name.c_str(), rps);
        }
        std::printf("rank.getrank_errors.scale: %ld requests\n", errors);
        if (n64) {
            std::printf("rank.nginx_rps.c64.scale: %.0f req/s\n", n64->rps);
            // The summed rate of all processes in a setup against the one nginx: 60,000 req/s
            // against 80,000 gives 0.75.
            for (const auto& [name, rps] : rates) {
                std::printf("rank.getrank_vs_nginx.c64.%s: %.2f ratio\n", name.c_str(),
                            rps / n64->rps);
            }
        } else {
            std::fprintf(stderr, "rank scale bench: nginx did not run\n");
            status = 1;
        }

        // The Redis index at a million players, rebuilt from a generated store.
        redis.restartEmpty();
        // One fixed time for the generated scores, the rebuild and the queries, so no score grows
        // older between passes.
        const TimeMs at = wallNow();
        GeneratedStore generated(at);
        rankserver::RedisRankIndex index(redis.uri(), generated, nullptr, 1);
        auto t0 = std::chrono::steady_clock::now();
        // The measured time includes generating the players, since the index pulls them from the
        // store as it fills.
        index.rebuild(generated, at);
        double rebuildS =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Query times on a partly filled index would not be figures for a million players.
        if (index.playerCount("bench") != static_cast<std::size_t>(INDEX_PLAYERS)) {
            std::fprintf(stderr, "rank scale bench: the Redis index was not filled\n");
            return 1;
        }
        // The identifiers are made before timing. A pass asks 2,000 times, so it goes round the
        // 1,024 entries: question 1,024 is the first player again.
        std::vector<std::string> asked;
        for (int i = 0; i < 1024; ++i)
            asked.push_back(imeiOf(static_cast<int>(rng() % INDEX_PLAYERS)));
        // Alternating passes, and the median of each, so that other work on the machine
        // touches both figures alike.
        const int perPass = 2000;
        const int passes = 7;
        // Redis counts calls since its start, so the values from before the passes are noted here
        // and subtracted afterwards.
        const double callsBefore =
            redisInfo(redis.port(), "commandstats", "cmdstat_evalsha:calls=(\\d+)");
        const double usecBefore =
            redisInfo(redis.port(), "commandstats", "cmdstat_evalsha:calls=\\d+,usec=(\\d+)");
        std::vector<double> own, top;
        // Collects every result, so the compiler cannot drop the queries as unused.
        std::size_t sink = 0;
        for (int pass = 0; pass < passes; ++pass) {
            // Three time stamps split a pass: a to b is the players' own places, b to c the top-10
            // lists.
            auto a = std::chrono::steady_clock::now();
            for (int i = 0; i < perPass; ++i) {
                sink += index
                            .standing(rankserver::Board::overall, "bench",
                                      asked[static_cast<std::size_t>(i) % asked.size()], at)
                            .rank.value_or(0);
            }
            auto b = std::chrono::steady_clock::now();
            for (int i = 0; i < perPass; ++i) {
                sink += index.top(rankserver::Board::overall, "bench", 10, at).size();
            }
            auto c = std::chrono::steady_clock::now();
            // Nanoseconds per query: 0.1 s for 2,000 queries gives 50,000 ns.
            own.push_back(std::chrono::duration<double, std::nano>(b - a).count() / perPass);
            top.push_back(std::chrono::duration<double, std::nano>(c - b).count() / perPass);
        }
        // After sorting, index 7 / 2 = 3 is the fourth of the seven passes, their median.
        std::sort(own.begin(), own.end());
        std::sort(top.begin(), top.end());
        std::printf("rank.redis_own_rank_ns.n1000000: %.0f ns\n", own[passes / 2]);
        std::printf("rank.redis_top10_ns.n1000000: %.0f ns\n", top[passes / 2]);
        std::printf("rank.own_rank_vs_top10.n1000000.redis: %.2f ratio\n",
                    own[passes / 2] / top[passes / 2]);
        std::printf("rank.redis_rebuild_s.n1000000: %.1f s\n", rebuildS);
        // Time inside Redis per script call of the passes above, against the round trip.
        const double calls =
            redisInfo(redis.port(), "commandstats", "cmdstat_evalsha:calls=(\\d+)") - callsBefore;
        // The time Redis spent in scripts during the passes, with both kinds of query counted
        // together. The round trips measured above also hold the client and the connection.
        const double usec =
            redisInfo(redis.port(), "commandstats", "cmdstat_evalsha:calls=\\d+,usec=(\\d+)") -
            usecBefore;
        // Without any counted call there is no average, and the division is skipped.
        if (calls > 0) {
            std::printf("rank.redis_script_us_per_call.n1000000: %.1f us\n", usec / calls);
        }
        // Must be read before the restart below empties Redis; the last lines use it again for the
        // bytes per player.
        const double indexBytes = redisInfo(redis.port(), "memory", "used_memory:(\\d+)");
        std::printf("rank.redis_memory_per_million_players: %.0f MiB\n", indexBytes / (1 << 20));

        // A million players in PostgreSQL, the index in each server: a server joining a running
        // one until it answers exactly, and what Redis holds with its stream full.
        redis.restartEmpty();
        // What Redis uses with nothing stored, subtracted at the end so that only the stream's
        // share remains.
        const double emptyBytes = redisInfo(redis.port(), "memory", "used_memory:(\\d+)");
        std::vector<rankserver::SqliteStore::Imported> million;
        million.reserve(INDEX_PLAYERS);
        for (int i = 0; i < INDEX_PLAYERS; ++i) {
            // The empty words become an empty field in COPY's text, which PostgreSQL reads as an
            // empty string, not as null.
            million.push_back({"bench", imeiOf(i), "P" + std::to_string(i % 1000), "",
                               static_cast<std::int64_t>(rng() % 100000),
                               at - static_cast<TimeMs>(rng() % 86'400'000)});
        }
        // A new database, so the 100,000 players of the first phase are not mixed in.
        const std::string bigUri = pg.createDatabase();
        if (!fillPostgres(bigUri, million)) return 1;
        // Both servers get the same options and so share one database and one stream.
        const std::vector<std::string> streamOptions{"--store", bigUri,   "--pool",
                                                     "2",       "--rank", "stream+" + redis.uri()};
        Server first = startServer(streamOptions);
        const std::string bigBody =
            "userNumbers=50&appTag=bench&imei=" + imeiOf(INDEX_PLAYERS / 3) + "&action=getRankJSON";
        const std::string bigRequest =
            "POST " + std::string(config::RANK_SERVICE_PATH) +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(bigBody.size()) + "\r\n\r\n" + bigBody;
        // The reference that the joining server has to match exactly, taken before the reader
        // thread adds its load.
        const std::string firstAnswer = first.port ? fetch(first.port, bigRequest) : "";
        // Reads from the running server while the other one starts: the slowest of them.
        std::atomic<bool> joined{false};
        // Only the reader thread writes this value, so its separate load and store cannot lose a
        // larger one.
        std::atomic<double> slowestMs{0};
        std::thread reader([&] {
            // Reads back to back until the other server has joined. Without a port for the first
            // server the thread ends at once.
            while (!joined.load() && first.port) {
                auto r0 = std::chrono::steady_clock::now();
                fetch(first.port, bigRequest);
                double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0)
                        .count();
                if (ms > slowestMs.load()) slowestMs.store(ms);
            }
        });
        // The clock starts before the process does, so the figure covers the whole way from launch
        // to the first matching answer.
        auto s0 = std::chrono::steady_clock::now();
        Server joining = startServer(streamOptions);
        std::string joinedAnswer;
        // Up to 600 tries with 50 ms between them, so about 30 s of waiting plus the requests
        // themselves. A server that named no port is not asked at all.
        for (int i = 0; i < 600 && joining.port && joinedAnswer != firstAnswer; ++i) {
            joinedAnswer = fetch(joining.port, bigRequest);
            // No pause after the match, so it does not add 50 ms to the measured time.
            if (joinedAnswer != firstAnswer)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Taken before the reader is joined, so its last request does not count towards the start.
        const double startS =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
        // The flag must be set before join, as the reader loops until it sees it.
        joined.store(true);
        reader.join();
        // Two empty answers would also be equal, so the first one must hold a list as well.
        if (firstAnswer.find("\"dataList\"") == std::string::npos || joinedAnswer != firstAnswer) {
            std::fprintf(stderr,
                         "rank scale bench: the joining stream server did not answer alike\n");
            status = 1;
        } else {
            std::printf("rank.start_s.n1000000: %.1f s\n", startS);
            // The rebuild time from the earlier phase, printed here as the figure to compare the
            // start with.
            std::printf("rank.start_s.n1000000.redis_index_rebuild: %.1f s\n", rebuildS);
            std::printf("rank.max_read_ms.during_start.n1000000: %.1f ms\n", slowestMs.load());
        }
        // With both servers stopped, what Redis holds from here on changes only through the stream
        // written below.
        stopProcess(joining.pid);
        stopProcess(first.pid);
        // The stream filled to the length it keeps, with changes of the million players.
        {
            rankserver::RedisChangeStream stream(redis.uri(), {});
            rankserver::PlayerRecord p;
            p.appTag = "bench";
            for (std::size_t i = 0; i < 100000; ++i) {
                // 7919 shares no factor with a million, so the 100,000 changes belong to different
                // players: i = 127 gives 1,005,713 and thus entry 5,713.
                const auto& m = million[(i * 7919) % million.size()];
                p.imei = m.imei;
                p.name = m.name;
                p.words = m.words;
                // Sequence and revision rise with each change, the revision one ahead: the first
                // has sequence 1 and revision 2.
                p.best = rankserver::ScoreRecord{m.value, m.at, static_cast<std::int64_t>(i + 1)};
                p.recent = {*p.best};
                p.revision = static_cast<std::int64_t>(i + 2);
                stream.append(p);
            }
        }
        const double streamBytes = redisInfo(redis.port(), "memory", "used_memory:(\\d+)");
        // The growth since the empty restart, spread over all players and not just those in the
        // stream: 50,000,000 bytes more print as 50.0.
        std::printf("rank.redis_bytes_per_player.n1000000: %.1f bytes\n",
                    (streamBytes - emptyBytes) / INDEX_PLAYERS);
        std::printf("rank.redis_bytes_per_player.n1000000.redis_index: %.1f bytes\n",
                    indexBytes / INDEX_PLAYERS);
        // Makes the sum of the results matter to the output, which keeps the timed queries from
        // being removed.
        if (sink == 42) std::printf("\n");
    }
    // Runs after the block above has ended both database servers. A failed removal is ignored and
    // does not alter the status.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
